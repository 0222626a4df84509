#pragma once
// Suggestions for a misspelt name: the known names closest to it by edit
// distance, for messages such as "unknown component class 'SlopeControler'
// (did you mean 'SlopeController'?)".
#include <string>
#include <vector>

namespace engine::content {

// Edits (insert, delete, replace, swap of two neighbours) that turn `a` into
// `b`; a change of letter case alone counts as no edit.
int EditDistance(const std::string& a, const std::string& b);

// The known names within reach of `name` (about one edit in three letters),
// closest first, ties in the order of `known`; at most `count` of them.
// `name` itself is never suggested.
std::vector<std::string> NearestNames(const std::string& name,
                                      const std::vector<std::string>& known, size_t count = 3);
// The closest of them, or "" when none is near enough.
std::string NearestName(const std::string& name, const std::vector<std::string>& known);
// " (did you mean 'X'?)" for the closest name, or "".
std::string DidYouMean(const std::string& name, const std::vector<std::string>& known);

}  // namespace engine::content
