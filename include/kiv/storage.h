/* Where kiv keeps its two databases, and the functions through which it runs all SQL on them.
 *
 * "storage.db" in the storage folder holds what scripts save. "http_cache.db" in the cache folder is the index of the
 * HTTP cache. Both are SQLite files unless the host attaches a database engine of its own.
 */
#ifndef KIV_STORAGE_H
#define KIV_STORAGE_H

#include "base.h"

/* A database engine. Every function is called on the UI thread and receives `context` first. `db` and `stmt` are
 * whatever Open and Prepare returned. A result that stands for success is 0 for false and anything else for true.
 */
typedef struct DBStub {
  /* Opens or creates the file. Null on failure. */
  void* (*Open)(void* context, const char* path);
  /* Runs SQL that has no parameters and yields no rows. */
  int32_t (*Exec)(void* context, void* db, const char* sql);
  /* Compiles one statement; `expects_rows` is non-zero for a query. Null on failure. */
  void* (*Prepare)(void* context, void* db, const char* sql, int32_t expects_rows);

  /* Each fills the statement's next parameter, starting with the first. Text and data are to be copied. */
  int32_t (*BindInt)(void* context, void* stmt, int32_t value);
  int32_t (*BindText)(void* context, void* stmt, const char* text);
  int32_t (*BindInt64)(void* context, void* stmt, int64_t value);
  int32_t (*BindDouble)(void* context, void* stmt, double value);
  int32_t (*BindBlob)(void* context, void* stmt, const void* data, int32_t length);

  /* Runs the statement. A query succeeds only if it has a first row, which becomes the current one. */
  int32_t (*Execute)(void* context, void* stmt);

  /* Each reads a column of the current row, counting from 0, and answers `fallback` when it is missing or holds another
   * type; ColumnBlob then answers null and a length of 0. Text and data stay valid until NextRow or Finalize.
   */
  int32_t (*ColumnInt)(void* context, void* stmt, int32_t column, int32_t fallback);
  const char* (*ColumnText)(void* context, void* stmt, int32_t column, const char* fallback);
  int64_t (*ColumnInt64)(void* context, void* stmt, int32_t column, int64_t fallback);
  double (*ColumnDouble)(void* context, void* stmt, int32_t column, double fallback);
  const void* (*ColumnBlob)(void* context, void* stmt, int32_t column, int32_t* length);

  /* Moves on to the next row; false when there is none. */
  int32_t (*NextRow)(void* context, void* stmt);
  /* Frees the statement. */
  int32_t (*Finalize)(void* context, void* stmt);
  int32_t (*Close)(void* context, void* db);

  void* context;
} DBStub;

/* Sets the folders of the two databases; null leaves a folder as it is. The folders must exist. A database that is open
 * stays where it is, so call this before running the first application.
 */
KIV_API void SetStoragePath(const char* storage_folder, const char* cache_folder);

/* Opens both databases through `stub`, or through the built-in SQLite when it is null. A database that another table
 * opened is closed through that table first. The record is not copied: it must stay valid until DetachDBStub, or until
 * another table is attached.
 *
 * Running an application attaches the built-in table, so a host attaches its own after each run.
 */
KIV_API void AttachDBStub(const DBStub* stub);

/* Closes both databases. A host's table is never called afterwards, and saving fails until the next attach. With the
 * built-in table "storage.db" opens again when a script next uses it. The HTTP cache is off until the next attach.
 */
KIV_API void DetachDBStub(void);

#endif
