#pragma once

#include <string>
#include <string_view>

namespace product::pad {

// Whether a name, ignoring ASCII case, is one of the PAD file's own elements (those the export
// writes and the import reads): the reader finds its values by these names, so a language
// element of such a name would be read in their place.
bool IsPadElementName(std::string_view name);

// The element name of a description language: a blank is written as "_".
std::string LanguageElement(std::string_view language);

}  // namespace product::pad
