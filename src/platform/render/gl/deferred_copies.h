#pragma once
// DeferredCopies: the GL device's notes of plain copies between render targets
// that it has not drawn. A plain copy of one target's picture into another of
// the same size is noted ("B holds what A holds") instead of drawn; reads of B
// then sample A's storage. The copy is paid for only when it has to be:
//
// - before the holder A is written, the targets that read through it get its
//   picture. When the write replaces every pixel, one of them takes A's
//   storage outright (the two exchange storage, no pixel is moved) and the
//   others then read through that one; only a write that keeps some of A's
//   pixels (a blended or partial draw) makes real copies;
// - before B itself is written: a write that replaces every pixel drops the
//   note; one that keeps pixels draws the copy first.
//
// So a chain that copies its working picture back and forth (A -> B, draw
// B -> A, ...) moves no pixel: the exchanges alternate the two storages.
//
// Every note points at a holder that has no note of its own.
#include <functional>
#include <vector>

#include "platform/render/handle.h"

namespace engine::render {

class DeferredCopies {
  public:
    // How the device carries out what the notes decide: a drawn copy of one
    // target picture into another, or an exchange of the two storages.
    struct Actions {
        std::function<void(TextureId from, TextureId to)> copy;
        std::function<void(TextureId a, TextureId b)> exchange;
    };
    explicit DeferredCopies(Actions actions) : _actions(std::move(actions)) {}

    // `destination`'s picture is now `source`'s (two target pictures of one size
    // and sampling, not the same one).
    void Note(TextureId source, TextureId destination);
    // The picture whose storage holds what `texture` shows now.
    TextureId Holder(TextureId texture) const;
    // Call before `texture`'s storage is written (or freed: `whole`), `whole`
    // when every pixel is replaced without the old ones being read.
    void BeforeWrite(TextureId texture, bool whole);

    // Copies noted so far and not drawn.
    int avoided() const { return _avoided; }

  private:
    struct Entry {
        TextureId reader, holder;
    };
    Actions _actions;
    std::vector<Entry> _notes;  // a handful: the chain's pictures
    int _avoided = 0;
};

}  // namespace engine::render
