#include "config/TableUnit.h"

#include <cstring>

namespace kestrel::config {

namespace {
void Refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

std::string TypeText(uint8_t type) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", type);
  return buf;
}

int FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
}  // namespace

bool BuildParsers(const RowLayout& layout, const std::vector<TableColumnInfo>& header, std::vector<CellSlot>& slots,
                  std::string* why) {
  slots.assign(header.size(), CellSlot{});
  size_t keyPos = 0;
  for (size_t j = 0; j < header.size(); ++j) {
    const TableColumnInfo& file = header[j];
    // A name given twice would fill one field twice (or a key twice): refuse.
    for (size_t i = 0; i < j; ++i) {
      if (header[i].Name == file.Name) {
        Refuse(why, "column '" + file.Name + "' is named twice");
        return false;
      }
    }
    size_t k = 0;
    while (k < layout.Columns.size() && file.Name != layout.Columns[k].Name) ++k;
    if (k == layout.Columns.size()) {
      slots[j].Skip = file.Skip;
      continue;
    }
    const uint8_t expected = layout.Columns[k].Type;
    if (TableReader::GetBaseType(expected) != TableReader::GetBaseType(file.Type)) {
      Refuse(why, "column '" + file.Name + "' has type " + TypeText(TableReader::GetBaseType(file.Type)) +
                      ", expected " + TypeText(TableReader::GetBaseType(expected)));
      return false;
    }
    if (TableReader::IsKeyColumn(expected)) {
      if (!TableReader::IsKeyColumn(file.Type)) {
        Refuse(why, "key column '" + file.Name + "' lacks the key flag");
        return false;
      }
      if (keyPos >= layout.Keys.size() || layout.Keys[keyPos] != k) {
        Refuse(why, "key column '" + file.Name + "' is out of key order");
        return false;
      }
      ++keyPos;
    }
    slots[j].Parse = layout.Parsers[k];
  }
  if (keyPos != layout.Keys.size()) {
    Refuse(why, std::string("key column '") + layout.Columns[layout.Keys[keyPos]].Name + "' is missing");
    return false;
  }
  return true;
}

int CompareKeyText(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int x = FoldAscii(static_cast<unsigned char>(a[i]));
    int y = FoldAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Same letters: the first difference in case decides, lower case first.
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;
  }
  return 0;
}

namespace detail {

std::optional<size_t> BeginLoad(const RowLayout& layout, ByteStream& s, std::vector<CellSlot>& slots,
                                LoadReport* report) {
  auto refuse = [&](std::string text) -> std::optional<size_t> {
    if (report) report->Error = std::move(text);
    return std::nullopt;
  };
  // Peek the format byte first, so that a later version is told apart from a foreign file.
  if (s.Remaining() >= 4 && std::memcmp(s.Here(), "TBL", 3) == 0 && s.Here()[3] != 0) {
    return refuse("format byte " + std::to_string(s.Here()[3]) + " is not supported");
  }
  if (TableReader::CheckMagic(s)) return refuse("the data is not a table file (no \"TBL\" magic)");
  std::vector<TableColumnInfo> header = TableReader::ReadHeader(s);
  std::string why;
  if (!BuildParsers(layout, header, slots, &why)) return refuse(why);
  auto count = static_cast<size_t>(StreamReadUtil::ReadCount(s, "row count"));
  // Every cell takes at least one byte, so a count the bytes left cannot hold
  // is a cut-short file (and must not size an allocation).
  if (count > 0 && (slots.empty() || count > s.Remaining() / slots.size())) {
    if (!slots.empty() || count > s.Remaining()) StreamReadUtil::Truncated(s, count, "rows");
  }
  return count;
}

void ReportFormatError(const RowLayout&, const TableFormatError& e, LoadReport* report) {
  if (report) report->Error = e.what();
}

void ReportKeyOrder(const RowLayout&, size_t index, const std::string& key, LoadReport* report) {
  if (report) {
    report->Warnings.push_back("row " + std::to_string(index) + " (key " + key +
                               ") stands before a smaller key; lookups may miss rows");
  }
}

}  // namespace detail

}  // namespace kestrel::config
