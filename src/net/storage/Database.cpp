/*
 * Carries statement calls over to a table of C functions, passing that table's context along, and
 * turns what comes back into bools, integers and views.
 */
#include "net/storage/Database.h"

#include <cstddef>
#include <utility>

#include "foundation/Strings.h"

namespace Kiv {

// Hosts fill the record word by word.
static_assert(sizeof(DBStub) == 18 * sizeof(void*));
// With 8-byte pointers BindInt sits at byte 24 and context at byte 136; a member that shifts one
// of these stops the build.
static_assert(offsetof(DBStub, BindInt) == 3 * sizeof(void*));
static_assert(offsetof(DBStub, Execute) == 8 * sizeof(void*));
static_assert(offsetof(DBStub, NextRow) == 14 * sizeof(void*));
static_assert(offsetof(DBStub, context) == 17 * sizeof(void*));

Statement::~Statement() {
  if (handle_) stub_.Finalize(stub_.context, handle_);
}

bool Statement::Execute() { return ready_ && stub_.Execute(stub_.context, handle_); }

int64_t Statement::GetInt64(int32_t column) const { return stub_.ColumnInt64(stub_.context, handle_, column, 0); }

std::string_view Statement::GetText(int32_t column) const {
  return OrEmpty(stub_.ColumnText(stub_.context, handle_, column, ""));
}

std::string_view Statement::GetBlob(int32_t column) const {
  int32_t length = 0;
  const void* const data = stub_.ColumnBlob(stub_.context, handle_, column, &length);
  // A negative length would become a huge size_t, so it counts as empty.
  if (!data || length <= 0) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(length)};
}

bool Statement::Bind(int32_t value) { return stub_.BindInt(stub_.context, handle_, value); }

bool Statement::Bind(int64_t value) { return stub_.BindInt64(stub_.context, handle_, value); }

bool Statement::Bind(const std::string& text) { return stub_.BindText(stub_.context, handle_, text.c_str()); }

bool Statement::Bind(Blob blob) {
  // The table takes a 32-bit length, so a blob above 2147483647 bytes fails here before the cast
  // could cut its size.
  return std::in_range<int32_t>(blob.bytes.size()) &&
         stub_.BindBlob(stub_.context, handle_, blob.bytes.data(), static_cast<int32_t>(blob.bytes.size()));
}

}  // namespace Kiv
