/*
 * Opens and closes one database through the attached function table, with the path and the first
 * set-up left to the subclass.
 */
#include "net/storage/DBStubWrapper.h"

#include "foundation/Strings.h"
#include "net/storage/DefaultDBStub.h"

namespace Kiv {

void DBStubWrapper::SetFolder(std::string_view folder) { folder_ = WithForwardSlashes(folder); }

void DBStubWrapper::Attach(const DBStub& stub) {
  // Open returns early while a database is set, so without this reset the old table would stay in
  // use.
  if (stub_ != &stub) database_.reset();
  stub_ = &stub;
  Open();
}

void DBStubWrapper::Detach() {
  database_.reset();
  if (stub_ != &DefaultDBStub::GetStub()) stub_ = nullptr;
}

void DBStubWrapper::Open() {
  if (database_ || !stub_) return;
  const DefaultDBStub::LockWait lock_wait;  // Readying the database may take several statements.
  void* const handle = stub_->Open(stub_->context, GetFilePath(folder_).c_str());
  if (handle && !Init(database_.emplace(*stub_, handle))) database_.reset();
}

}  // namespace Kiv
