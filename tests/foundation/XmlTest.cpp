/*
 * Checks the XML reader by writing its tree back as text, and the conversions of attributes to
 * numbers and booleans.
 */
#include "foundation/XmlParser.h"
#include "support/Test.h"

namespace Kiv {
namespace {

TEST(Xml, KeepsOnlyElementsAttributesAndText) {
  // Each run of text is trimmed and joined to the others ahead of the child elements, so " x " and
  // " y <z>" around <b/> give "xy <z>". Empty attributes are dropped.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xEF\xBB\xBF<?xml version='1.0'?><!-- c --><?pi x?><ns:a> <b/> </ns:a>", "<ns:a><b/></ns:a>"},
      {"<a> x <b/>\n y <![CDATA[<z>]]></a>", "<a>xy &lt;z&gt;<b/></a>"},
      {R"(<a z='"&amp;' empty="" b="é'"></a>)", R"(<a z="&quot;&amp;" b="é&apos;"/>)"},
      {"<a><b></b>", "failed"},
      {"<a/><b/>", "failed"},
      {"", "failed"},
  };
  for (const auto& [text, written] : cases) {
    const std::optional<XmlNode> root = XmlParseString(text);
    EXPECT_EQ(root ? XmlToString(*root) : "failed", written) << text;
  }
}

TEST(Xml, ReadsTypedAttributes) {
  const XmlNode node =
      XmlParseString(R"(<a n=" -12px" octal="010" color="FF102030" big="300" huge="99999999999" t="true" T="True"/>)")
          .value();
  EXPECT_EQ(node.GetAttrInt("n"), -12);
  EXPECT_EQ(node.GetAttrInt("t"), 0);
  EXPECT_EQ(node.GetAttrInt("huge"), INT32_MAX);
  EXPECT_EQ(node.GetAttrInt("absent"), std::nullopt);
  EXPECT_EQ(node.GetAttrUInt("octal"), 8u);
  // A negative number wraps around in the unsigned reading, to 4294967284 here, whereas numbers
  // that are too large stop at the limit of the type.
  EXPECT_EQ(node.GetAttrUInt("n"), 0u - 12);
  EXPECT_EQ(node.GetAttrUInt("huge"), UINT32_MAX);
  EXPECT_EQ(node.GetAttrHex("color"), 0xFF102030);
  EXPECT_EQ(node.GetAttrByte("big"), 255);
  EXPECT_EQ(node.GetAttrBool("t"), true);
  EXPECT_EQ(node.GetAttrBool("T"), std::nullopt);
}

}  // namespace
}  // namespace Kiv
