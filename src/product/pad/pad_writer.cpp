#include "product/pad/pad_writer.h"

#include <span>
#include <vector>

#include "platform/files/tag_line_file.h"
#include "platform/text/ascii_case.h"
#include "product/description_languages.h"
#include "product/pad/pad_elements.h"
#include "product/pad/pad_text.h"

namespace product::pad {

namespace {

class Out {
  public:
    void Line(const char* indent, const std::string& text) {
        text_ += indent;
        text_ += text;
        text_ += "\r\n";
    }
    void Value(const char* indent, const std::string& tag, const std::string& value) {
        Line(indent, "<" + tag + ">" + EncodePadValue(value) + "</" + tag + ">");
    }
    std::string Take() { return std::move(text_); }

  private:
    std::string text_;
};

}  // namespace

std::optional<UnwritableLanguageName> UnwritableLanguage(const ProductValues& values) {
    for (std::size_t i = 1; i < values.Descriptions.size(); ++i) {
        const std::string& language = values.Descriptions[i].Language;
        if (const LanguageNameProblem problem = CheckLanguageName(language);
            problem != LanguageNameProblem::None)
            return UnwritableLanguageName{language, problem, {}};
        // The import finds a section by its element ignoring ASCII case.
        for (std::size_t k = 0; k < i; ++k) {
            const std::string& earlier = values.Descriptions[k].Language;
            if (platform::EqualsNoCase(LanguageElement(earlier), LanguageElement(language)))
                return UnwritableLanguageName{language, LanguageNameProblem::None, earlier};
        }
    }
    return std::nullopt;
}

std::string UnwritableLanguageMessage(const UnwritableLanguageName& name) {
    const std::string start =
        "The PAD file cannot be written: the description language \"" + name.Language + "\" ";
    const std::string rename = "Rename the language and create the PAD file again.";
    switch (name.Problem) {
        case LanguageNameProblem::Characters:
            return start +
                   "cannot be written as a PAD element that every XML reader reads "
                   "and the import reads back as the same name. " +
                   rename + " " + kInvalidLanguageName;
        case LanguageNameProblem::Reserved:
            return start +
                   "has the name of one of the PAD file's own elements, which the "
                   "import would read in its place. " +
                   rename;
        case LanguageNameProblem::None:
            break;
    }
    return start + "would be written as the same PAD element as the language \"" + name.Other +
           "\". " + rename;
}

namespace {

// The sections open around the element being written, the outermost first.
class Sections {
  public:
    explicit Sections(Out& out) : out_(out) {}

    // Closes the open sections the element does not stand in and opens those it does.
    void Enter(PadSection section) {
        std::vector<const PadSectionLayout*> path;
        for (PadSection s = section;; s = LayoutOf(s).Parent) {
            path.insert(path.begin(), &LayoutOf(s));
            if (s == PadSection::File)
                break;
        }
        std::size_t kept = 0;
        while (kept < open_.size() && kept < path.size() && open_[kept] == path[kept])
            ++kept;
        while (open_.size() > kept)
            CloseLast();
        for (std::size_t k = kept; k < path.size(); ++k) {
            out_.Line(path[k]->OpenIndent, std::string("<") + path[k]->Name + ">");
            open_.push_back(path[k]);
        }
    }
    void CloseAll() {
        while (!open_.empty())
            CloseLast();
    }

  private:
    void CloseLast() {
        out_.Line(open_.back()->CloseIndent, std::string("</") + open_.back()->Name + ">");
        open_.pop_back();
    }

    Out& out_;
    std::vector<const PadSectionLayout*> open_;
};

// One section per description language, each holding the descriptions' elements.
void WriteDescriptions(Out& out, const ProductValues& v, std::span<const PadElement> elements) {
    const char* indent = LayoutOf(PadSection::Descriptions).ValueIndent;
    for (const Desc& desc : v.Descriptions) {
        const std::string element = EncodePadValue(LanguageElement(desc.Language));
        out.Line("", "<" + element + ">");
        for (const PadElement& e : elements)
            out.Value(indent, e.Name, desc.*e.DescValue);
        out.Line("", "</" + element + ">");
    }
}

}  // namespace

std::string WritePad(const ProductValues& v) {
    Out out;
    out.Line("", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    Sections sections(out);
    const std::span<const PadElement> elements = PadElements();
    for (std::size_t k = 0; k < elements.size();) {
        const PadElement& e = elements[k];
        sections.Enter(e.Section);
        if (e.DescValue) {
            std::size_t end = k;
            while (end < elements.size() && elements[end].DescValue)
                ++end;
            WriteDescriptions(out, v, elements.subspan(k, end - k));
            k = end;
            continue;
        }
        const char* indent = LayoutOf(e.Section).ValueIndent;
        if (e.Value)
            out.Value(indent, e.Name, v.*e.Value);
        else if (e.Made)
            out.Value(indent, e.Name, e.Made(v));
        else if (e.Fixed)
            out.Value(indent, e.Name, e.Fixed);
        ++k;
    }
    sections.CloseAll();
    return out.Take();
}

std::string DefaultPadFileName(const std::string& productName) {
    std::string name;
    for (const char c : productName) {
        if (c == ' ') {
            name.push_back('_');
        } else if (std::string_view("\"':,./\\").find(c) == std::string_view::npos) {
            name.push_back(c);
        }
    }
    return name + ".xml";
}

std::string ReplaceQuestion(const std::string& path) {
    return path + " already exists.\r\nDo you want to replace it?";
}

std::string CreateQuestion(const std::string& path) {
    return path + " does not exist.\r\nDo you want to create it?";
}

std::string WithXmlExtension(const std::string& fileName) {
    if (platform::ContainsNoCase(fileName, ".xml"))
        return fileName;
    return fileName + ".xml";
}

}  // namespace product::pad
