#include "platform/render/gl/deferred_copies.h"

#include <algorithm>

namespace engine::render {

void DeferredCopies::Note(TextureId source, TextureId destination) {
    // The destination's old picture is gone for good; whoever read it keeps it.
    BeforeWrite(destination, true);
    _notes.push_back({destination, Holder(source)});
    ++_avoided;
}

TextureId DeferredCopies::Holder(TextureId texture) const {
    for (const Entry& e : _notes)
        if (e.reader == texture) return e.holder;
    return texture;
}

void DeferredCopies::BeforeWrite(TextureId texture, bool whole) {
    // Its own note: a whole write makes it pointless, any other one needs the
    // picture underneath first.
    auto own = std::find_if(_notes.begin(), _notes.end(),
                            [&](const Entry& e) { return e.reader == texture; });
    if (own != _notes.end()) {
        const TextureId holder = own->holder;
        _notes.erase(own);
        if (!whole) {
            _actions.copy(holder, texture);
            --_avoided;
        }
        return;  // a reader is never a holder: nobody reads through it
    }
    // Those that read through it keep its present picture.
    TextureId heir;
    for (auto it = _notes.begin(); it != _notes.end();) {
        if (it->holder != texture) {
            ++it;
            continue;
        }
        if (whole && !heir) {
            // The storage is about to be overwritten: hand it over instead.
            heir = it->reader;
            _actions.exchange(texture, heir);
            it = _notes.erase(it);
        } else if (heir) {
            it->holder = heir;
            ++it;
        } else {
            _actions.copy(texture, it->reader);
            --_avoided;
            it = _notes.erase(it);
        }
    }
}

}  // namespace engine::render
