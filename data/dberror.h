#pragma once
#include "platform/error.h"

namespace data {

// A statement the database refused, or a value that could not be converted;
// carries the text the operator sees.
class DbError : public platform::Error {
public:
    using platform::Error::Error;
};

// The database file itself is refused (moved, replaced, cut, damaged,
// rewritten under the running program, or made by a newer version): no retry
// succeeds until the file is put right.
class FileRefused : public DbError {
public:
    using DbError::DbError;
};

} // namespace data
