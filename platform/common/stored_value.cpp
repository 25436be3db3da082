/*
 * Reads one column of the current row as a 32-bit number, going by the type SQLite holds for that
 * value, since a column declared INTEGER can also hold text, fractions or blobs.
 */
#include "platform/common/stored_value.h"

#include <sqlite3.h>

#include <cmath>

#include "platform/common/sqlite_db.h"

namespace hw {

StoredValue readStoredValue(sqlite3_stmt* stmt, int column) {
  using Held = StoredValue::Held;
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const int64_t value = sqlite3_column_int64(stmt, column);
      if (value >= INT32_MIN && value <= INT32_MAX)
        return {static_cast<int32_t>(value), Held::Whole, ""};
      return {value < 0 ? INT32_MIN : INT32_MAX, Held::OutOfRange, std::to_string(value)};
    }
    case SQLITE_FLOAT: {
      // The limits are checked before the cast, because casting a double outside int32_t's range
      // is undefined. So 4e12 gives INT32_MAX, and -3.75 gives -3 but still counts as OutOfRange.
      const double value = std::trunc(sqlite3_column_double(stmt, column));
      const int32_t read = std::isnan(value)    ? 0
                           : value <= INT32_MIN ? INT32_MIN
                           : value >= INT32_MAX ? INT32_MAX
                                                : static_cast<int32_t>(value);
      return {read, Held::OutOfRange, sqlite::columnText(stmt, column)};
    }
    case SQLITE_NULL:
      return {0, Held::Null, ""};
    case SQLITE_TEXT:
      return {0, Held::Text, sqlite::columnText(stmt, column)};
    default:
      return {0, Held::Binary, ""};
  }
}

}  // namespace hw
