#pragma once

#include <string>

namespace product {

// The folder-safe form of a company or product name: every "," "." "/" ":" and "\" removed,
// then trailing and leading blanks (a name of blanks only stays as it is).
std::string RIS(const std::string& name);

// Whether a name gives a folder of its own: one whose folder-safe form is empty would be the
// company folder (or the products folder) itself.
bool IsUsableName(const std::string& name);

// Whether two names share one folder: equal folder-safe forms, ignoring case.
bool SameFolder(const std::string& a, const std::string& b);

}  // namespace product
