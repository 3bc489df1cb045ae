#include "config/TableUnit.h"

#include "config/StringCells.h"

#include <cstring>
#include <memory>
#include <new>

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

void ReadStringCell(ByteStream& s, std::string& out) {
  const auto length = static_cast<size_t>(StreamReadUtil::ReadCount(s, "string length"));
  StreamReadUtil::Require(s, length, "string");
  const std::string_view bytes(reinterpret_cast<const char*>(s.Here()), length);
  s.Skip(length);
  out.clear();
  StreamReadUtil::DecodeUtf8(bytes, out);
}

// ---- the store of a load's arrays

namespace {
// Blocks start small (a small table keeps little) and double up to a bound,
// so a load allocates a few dozen times however many array cells it has.
constexpr size_t kFirstBlock = 256;
constexpr size_t kLargestBlock = size_t{1} << 20;
constexpr size_t kAlign = alignof(std::string) > 4 ? alignof(std::string) : 4;
}  // namespace

struct CellStore::Blocks {
  std::vector<std::unique_ptr<std::byte[]>> blocks;
  // Strings built in the blocks, destroyed with them: (first, count) runs.
  std::vector<std::pair<std::string*, size_t>> strings;

  ~Blocks() {
    for (auto& [first, count] : strings) std::destroy_n(first, count);
  }
};

CellStore::CellStore(size_t fileBytes) : blockSize_(std::clamp(fileBytes / 2, kFirstBlock, size_t{64} << 10)) {}

CellStore::~CellStore() = default;

void* CellStore::Allocate(size_t bytes) {
  bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (static_cast<size_t>(end_ - next_) < bytes) {
    if (!blocks_) blocks_ = std::make_shared<Blocks>();
    const size_t size = std::max(bytes, blockSize_);
    blocks_->blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    next_ = blocks_->blocks.back().get();
    end_ = next_ + size;
    blockSize_ = std::min(blockSize_ * 2, kLargestBlock);
  }
  void* p = next_;
  next_ += bytes;
  return p;
}

template <class T>
TableArray<T> CellStore::ReadNumbers(ByteStream& s, const char* what) {
  const size_t n = TableReader::ReadNumberArrayCount(s, what);
  if (n == 0) return TableArray<T>(std::vector<T>());
  T* first = static_cast<T*>(Allocate(n * sizeof(T)));
  TableReader::ReadNumbers(s, first, n);
  return TableArray<T>(std::shared_ptr<const T>(blocks_, first), n);
}

IntArray CellStore::ReadIntArray(ByteStream& s) { return ReadNumbers<int32_t>(s, "int array"); }

FloatArray CellStore::ReadFloatArray(ByteStream& s) { return ReadNumbers<float>(s, "float array"); }

StringArray CellStore::ReadStringArray(ByteStream& s) {
  const size_t n = TableReader::ReadStringArrayCount(s);
  if (n == 0) return StringArray(std::vector<std::string>());
  auto* first = static_cast<std::string*>(Allocate(n * sizeof(std::string)));
  // Counted as each string is built, so a file that ends inside the list
  // destroys exactly the strings it made.
  size_t& built = blocks_->strings.emplace_back(first, 0).second;
  for (size_t i = 0; i < n; ++i) {
    std::construct_at(first + i);
    ++built;
    ReadStringCell(s, first[i]);
  }
  return StringArray(std::shared_ptr<const std::string>(blocks_, first), n);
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
