#pragma once

namespace product {

// The product editor's figures on small screens (narrower than 1024 and lower than 768
// pixels), in pixels. The pages lay themselves out; these bound the tall controls so that
// every page stands whole in the 560 pixel high window.
struct CompactEditorFigures {
    int OsListHeight = 215;         // "Supported Operating Systems"
    int LanguageListHeight = 160;   // "Supported Languages", "Add New Language" below it
    int AdditionalMemoHeight = 61;  // "Recent Changes:", "Awards:", ... "License Agreement:"
    int Desc250Height = 58;
    int Desc450Height = 77;
    int Desc2000Height = 85;
};

inline constexpr CompactEditorFigures kCompactEditor{};

}  // namespace product
