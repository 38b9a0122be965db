#pragma once

#include <string>
#include <string_view>

#include "foundation/KivData.h"

// What stands behind KivData::FromText and KivData::ToText. The codecs hold no state and work on any thread.
namespace Kiv {

/// A table with members is an object, in which its elements get the keys "0", "1" and so on; any other table is an
/// array. An empty object or array reads as null. An integer that does not fit 32 bits reads as a number, and a
/// number is written so that it reads back as the same: as an integer when it is a whole one.
namespace KivJsonCodec {
KivData Read(std::string_view text);
std::string Write(const KivData& value);
}  // namespace KivJsonCodec

/// A document is a table whose only member is the root element. Attributes and children are members, children that
/// share a name are the elements of one member, and text is an integer if it can be, else a string.
namespace KivXmlCodec {
KivData Read(std::string_view text);
std::string Write(const KivData& value);
}  // namespace KivXmlCodec

}  // namespace Kiv
