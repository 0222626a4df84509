#pragma once
// The files being loaded inside one another (an asset naming an asset, a
// template naming a template), outermost first: what cycle and depth checks
// look at, and what their messages show.
#include <algorithm>
#include <string>
#include <vector>

namespace engine::content {

class LoadChain {
  public:
    bool Contains(const std::string& file) const {
        return std::find(_files.begin(), _files.end(), file) != _files.end();
    }
    size_t depth() const { return _files.size(); }
    // "a.timeline.json -> b.timeline.json -> `next`".
    std::string Through(const std::string& next) const {
        std::string chain;
        for (const std::string& f : _files) chain += f + " -> ";
        return chain + next;
    }
    // Runs `load` with `file` on the chain, taking it off again however the
    // load ends.
    template <class Load>
    auto Inside(const std::string& file, Load&& load) {
        _files.push_back(file);
        struct Done {
            std::vector<std::string>& files;
            ~Done() { files.pop_back(); }
        } done{_files};
        return load();
    }

  private:
    std::vector<std::string> _files;
};

}  // namespace engine::content
