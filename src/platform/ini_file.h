// The private-profile INI engine under the profile and registry calls. Internal to src/platform.
// A document is the file's lines as they stand, so a write changes only the lines it must and
// keeps comments, blank lines, other sections and the line-end style.
#pragma once

#include <string>
#include <vector>

namespace plat {

class IniDocument {
  public:
    // Reads the file at a host path; false (and an empty document) when it cannot be read.
    bool Load(const std::string& hostPath);
    // Writes through a temporary name beside the file, then renames it into place.
    bool Save(const std::string& hostPath) const;
    // The same from and to text in memory.
    void Parse(std::string text);
    std::string Text() const;

    // Names compare ignoring ASCII case and surrounding blanks; the first match counts.
    bool HasSection(const std::string& section) const;
    bool Get(const std::string& section, const std::string& key, std::string* value) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(const std::string& section) const;

    // Each returns true when the document changed.
    bool Set(const std::string& section, const std::string& key, const std::string& value);
    bool AddSection(const std::string& section);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

  private:
    int FindSection(const std::string& section) const;
    int SectionEnd(int header) const;
    int FindKey(int header, const std::string& key) const;

    // A new line in the file's own line-end style.
    std::string Line(std::string content) const;

    // The section headers' line numbers, in order: lookups scan these, not every line.
    void IndexSections();

    std::vector<std::string> lines_; // as in the file, without the LF (a CR before it stays)
    std::vector<int> headers_;
    bool crlf_ = true;
    bool bom_ = false;
};

// Blanks (space, tab, and the CR of a CR LF line end) trimmed from both ends.
std::string TrimBlanks(const std::string& text);
bool EqualsIgnoringCase(const std::string& a, const std::string& b);

} // namespace plat
