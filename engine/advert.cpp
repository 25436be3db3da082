/*
 * Names advert results as fixed lowercase words.
 */
#include "engine/advert.h"

namespace hw {

std::string_view toString(AdvertResult r) {
  switch (r) {
    case AdvertResult::Finished:
      return "finished";
    case AdvertResult::Skipped:
      return "skipped";
    case AdvertResult::Failed:
      return "failed";
  }
  // Reached only by a value outside the three enumerators.
  return "failed";
}

}  // namespace hw
