/*
 * Reads, searches and edits INI text held as a list of raw lines. Parse splits the text and
 * IndexSections records which lines are headers; a lookup goes through FindSection, then FindKey
 * over the lines up to SectionEnd, and both give a line number or -1. Edits change the line list
 * in place, so headers_ has to be brought back in step before the next lookup: its numbers are
 * stale once a line is inserted or erased. Nothing reaches the disk until Save is called. There is
 * no locking here, so threads that share a document need their own.
 */
#include "ini_file.h"

#include "file_helpers.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

// Folds A to Z only, so the result does not depend on the locale and bytes of 0x80 and up must
// match exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lookups run once per key a reader asks (a font description asks hundreds, each over every line
// of its file): they look at the lines through views and allocate nothing.
std::string_view TrimView(std::string_view text) {
    // b and e bound the kept text; a text of blanks alone ends with b == e and gives an empty
    // view. The view points into the caller's text and is good only while that text stays
    // unchanged.
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r'))
        --e;
    return text.substr(b, e - b);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// "[name]" -> name; false for any other line.
bool SectionHeader(std::string_view line, std::string_view* name) {
    std::string_view t = TrimView(line);
    if (t.empty() || t[0] != '[') return false;
    // "[ Main ] ; note" gives "Main": the text after the bracket is ignored. Without a closing
    // bracket the rest of the line is the name, so "[Main" gives "Main" too.
    size_t close = t.find(']');
    *name = TrimView(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

// "key = value" -> key and the raw text after the first '='; false for lines without one.
bool KeyLine(std::string_view line, std::string_view* key, std::string_view* rest) {
    // The first '=' splits the line, so "path = a=b" gives the key "path" and the rest " a=b". The
    // rest keeps its blanks; Get trims it.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = TrimView(line.substr(0, eq));
    if (rest) *rest = line.substr(eq + 1);
    return true;
}

} // namespace

std::string TrimBlanks(const std::string& text) {
    return std::string(TrimView(text));
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return SameIgnoringCase(a, b);
}

bool IniDocument::Load(const std::string& hostPath) {
    FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) {
        // A failed open still empties the document, so lines of an earlier Load do not survive it.
        Parse(std::string());
        return false;
    }
    std::string text;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    Parse(std::move(text));
    return true;
}

void IniDocument::Parse(std::string text) {
    lines_.clear();
    bom_ = false;
    // The first LF decides the style of lines added later: CR LF unless that LF has no CR before
    // it. Text with no LF at all counts as CR LF. Lines already there keep their own ends.
    crlf_ = true;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        bom_ = true;
        text.erase(0, 3);
    }
    size_t firstLf = text.find('\n');
    if (firstLf != std::string::npos && (firstLf == 0 || text[firstLf - 1] != '\r')) crlf_ = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string::npos ? text.size() : lf;
        lines_.push_back(text.substr(pos, end - pos)); // a CR before the LF stays part of the line
        // Steps over the LF. Text that ends in one yields no extra empty line: "a\nb\n" gives the
        // two lines "a" and "b".
        pos = end + 1;
    }
    IndexSections();
}

std::string IniDocument::Text() const {
    std::string text = bom_ ? "\xEF\xBB\xBF" : "";
    for (const std::string& line : lines_) {
        text += line;
        // The LF is added after the last line as well, so a file whose last line had none gains
        // one when saved.
        text += '\n';
    }
    return text;
}

bool IniDocument::Save(const std::string& hostPath) const {
    std::string text = Text();
    // The temporary file sits in the target's folder because rename only works within one file
    // system; the process id keeps two processes from writing the same one.
    std::string temp = hostPath + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from what is done; an error leaves
    // done short of the size and the save fails.
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    bool ok = done == text.size();
    // close can report a write error that came late, so it is checked before the rename replaces
    // the old file.
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), hostPath.c_str()) != 0) ok = false;
    if (!ok) unlink(temp.c_str());
    ForgetFolderOf(hostPath);
    return ok;
}

std::string IniDocument::Line(std::string content) const {
    if (crlf_) content += '\r';
    return content;
}

void IniDocument::IndexSections() {
    headers_.clear();
    std::string_view name;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SectionHeader(lines_[i], &name)) headers_.push_back(static_cast<int>(i));
}

int IniDocument::FindSection(const std::string& section) const {
    std::string_view wanted = TrimView(section), name;
    for (int line : headers_)
        if (SectionHeader(lines_[static_cast<size_t>(line)], &name) && SameIgnoringCase(name, wanted))
            return line;
    return -1;
}

int IniDocument::SectionEnd(int header) const {
    // The first header after this one ends the section. With headers at 0 and 3, the section at 0
    // ends at 3 and the section at 3 ends at the line count.
    auto next = std::upper_bound(headers_.begin(), headers_.end(), header);
    return next == headers_.end() ? static_cast<int>(lines_.size()) : *next;
}

int IniDocument::FindKey(int header, const std::string& key) const {
    std::string_view wanted = TrimView(key), name;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (KeyLine(lines_[static_cast<size_t>(i)], &name, nullptr) && SameIgnoringCase(name, wanted))
            return i;
    return -1;
}

bool IniDocument::HasSection(const std::string& section) const {
    return FindSection(section) >= 0;
}

bool IniDocument::Get(const std::string& section, const std::string& key, std::string* value) const {
    int header = FindSection(section);
    if (header < 0) return false;
    int line = FindKey(header, key);
    if (line < 0) return false;
    std::string_view name, rest;
    KeyLine(lines_[static_cast<size_t>(line)], &name, &rest);
    // Trimming comes before the quotes are taken off, so blanks inside them survive: key = " x "
    // gives the value " x " with both blanks.
    std::string_view v = TrimView(rest);
    // A value in matching quotes loses them.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    value->assign(v);
    return true;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    std::string_view name;
    // A section name that occurs twice in the text is listed twice, though lookups use its first
    // place only.
    for (const std::string& line : lines_)
        if (SectionHeader(line, &name)) names.emplace_back(name);
    return names;
}

std::vector<std::string> IniDocument::KeyNames(const std::string& section) const {
    std::vector<std::string> names;
    int header = FindSection(section);
    if (header < 0) return names;
    std::string_view name;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (KeyLine(lines_[static_cast<size_t>(i)], &name, nullptr)) names.emplace_back(name);
    return names;
}

bool IniDocument::AddSection(const std::string& section) {
    if (FindSection(section) >= 0) return false;
    lines_.push_back(Line("[" + TrimBlanks(section) + "]"));
    // The new header is the last line, so appending its number keeps headers_ sorted and no new
    // scan is needed.
    headers_.push_back(static_cast<int>(lines_.size()) - 1);
    return true;
}

bool IniDocument::Set(const std::string& section, const std::string& key, const std::string& value) {
    int header = FindSection(section);
    if (header < 0) {
        AddSection(section);
        lines_.push_back(Line(TrimBlanks(key) + "=" + value));
        return true;
    }
    int line = FindKey(header, key);
    if (line >= 0) {
        std::string_view name;
        KeyLine(lines_[static_cast<size_t>(line)], &name, nullptr);
        const std::string& old = lines_[static_cast<size_t>(line)];
        std::string replaced =
            std::string(name) + "=" + value + (!old.empty() && old.back() == '\r' ? "\r" : "");
        // The line is rebuilt as key=value with the key spelled as in the file, so setting "Key =
        // 1" to 1 gives "Key=1" and still counts as a change.
        if (replaced == old) return false;
        lines_[static_cast<size_t>(line)] = replaced;
        IndexSections();
        return true;
    }
    // A new key goes after the section's last non-blank line, before any blank separator.
    int at = SectionEnd(header);
    // With "[a]", "x=1", an empty line and "[b]", at goes from 3 to 2, and the new key lands right
    // under "x=1". The bound keeps it below the header when the section is empty.
    while (at > header + 1 && TrimBlanks(lines_[static_cast<size_t>(at - 1)]).empty())
        --at;
    lines_.insert(lines_.begin() + at, Line(TrimBlanks(key) + "=" + value));
    IndexSections();
    return true;
}

bool IniDocument::DeleteKey(const std::string& section, const std::string& key) {
    int header = FindSection(section);
    if (header < 0) return false;
    int line = FindKey(header, key);
    if (line < 0) return false;
    lines_.erase(lines_.begin() + line);
    IndexSections();
    return true;
}

bool IniDocument::DeleteSection(const std::string& section) {
    int header = FindSection(section);
    if (header < 0) return false;
    // Takes the lines up to the next header, so comments and blank lines between the two go as
    // well.
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
    IndexSections();
    return true;
}

} // namespace plat
