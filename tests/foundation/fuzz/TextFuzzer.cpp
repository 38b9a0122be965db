#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/KivData.h"
#include "foundation/Strptime.h"

// Any bytes as XML, as JSON, and as a date format with its text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Kiv;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const KivData from_xml = KivData::FromText(text, KivDataFormat::kXml);
  const KivData from_json = KivData::FromText(text, KivDataFormat::kJson);
  from_xml.ToText(KivDataFormat::kXml);
  from_json.ToText(KivDataFormat::kXml);
  // What has been read once can be stored and loaded.
  for (const KivData* value : {&from_xml, &from_json}) {
    if (KivData::FromText(value->ToText(KivDataFormat::kJson), KivDataFormat::kJson).IsNull() != value->IsNull()) {
      std::abort();
    }
  }

  // Any number, here the first bytes, reads back as itself.
  if (size >= sizeof(double)) {
    double number;
    std::memcpy(&number, data, sizeof(number));
    const double back =
        KivData::FromText(KivData(number).ToText(KivDataFormat::kJson), KivDataFormat::kJson).GetDouble();
    if (!std::isnan(number) && (back != number || std::signbit(back) != std::signbit(number))) std::abort();
  }

  std::tm time{};
  Strptime(text.substr(size / 2), text.substr(0, size / 2), time);
  return 0;
}
