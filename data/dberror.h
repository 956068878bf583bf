#pragma once
#include "platform/error.h"

namespace data {

// A statement the database refused, or a value that could not be converted;
// carries the text the operator sees.
class DbError : public platform::Error {
public:
    using platform::Error::Error;
};

} // namespace data
