/*
 * Converts with localtime_r, which fills the caller's own buffer.
 */
#include "platform/LocalTime.h"

namespace kvw {

std::tm LocalTime(std::time_t moment)
{
    std::tm local {};
    localtime_r(&moment, &local);
    return local;
}

} // namespace kvw
