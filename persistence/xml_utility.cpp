/*
 * Moves values between memory and XML by two writing paths and one reading path. A value goes out
 * either through a pugixml document, filled by SetElementText and saved by WriteDocument, or
 * straight to bytes through XmlTextWriter; both carry a text as Base64 when XmlCharacterAt rejects
 * part of it, and ElementText undoes that on reading. Bytes coming in are parsed by one of the
 * CreateXmlReader functions, FindElement locates the wanted element, and the primitive forms at
 * the end convert its text. The escaping rules and the Base64 marker must therefore stay in step
 * across both writers and the reader.
 */
#include "persistence/xml_utility.h"

#include <stdexcept>

#include "persistence/number_text.h"
#include "persistence/serialization_utility.h"

namespace velmora {
namespace {

class VectorWriter final : public pugi::xml_writer {
 public:
  explicit VectorWriter(std::vector<uint8_t>& out) : out_(out) {}
  // pugixml may deliver a document in several chunks, so each call appends; bytes already in the
  // vector stay in front.
  void write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), bytes, bytes + size);
  }

 private:
  std::vector<uint8_t>& out_;
};

// Tests a child before its descendants, and those before its next sibling, which gives document
// order: in <a><b><x/></b><x/></a> the x inside b wins. The parent itself is not tested, and
// recursion goes as deep as the nesting.
pugi::xml_node FindInOrder(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (name == child.name()) return child;
    if (pugi::xml_node inner = FindInOrder(child, name)) return inner;
  }
  return {};
}

// 1 for the bytes escaped in element text; 2 for the bytes that XML 1.0 text cannot hold at all
// (control characters other than tab, line feed and carriage return) and for the lead bytes of
// longer UTF-8 sequences, which need a closer look.
struct EscapeTable {
  uint8_t kind[256];
  constexpr EscapeTable() : kind() {
    for (int c = 0; c < 32; ++c) kind[c] = (c == '\t' || c == '\n' || c == '\r') ? 0 : 2;
    // Continuation bytes are included: a scan that steps over whole sequences meets one only when
    // it is stray, and XmlCharacterAt then rejects it.
    for (int c = 0x80; c < 256; ++c) kind[c] = 2;
    kind[static_cast<uint8_t>('&')] = kind[static_cast<uint8_t>('<')] =
        kind[static_cast<uint8_t>('>')] = 1;
  }
};
constexpr EscapeTable kEscape;

// Length of the UTF-8 sequence at `i` when it is a character XML 1.0 allows in text, else 0:
// malformed or overlong sequences, surrogates, U+FFFE, U+FFFF and anything past U+10FFFF are not.
std::size_t XmlCharacterAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  // Bytes marked 1, such as '&', count as allowed here, since escaping is left to the writer.
  if (lead < 0x80) return kEscape.kind[lead] == 2 ? 0 : 1;
  std::size_t length = 0;
  uint32_t code = 0;
  // C0 and C1 could only begin overlong forms, and lead bytes above F4 only codes past U+10FFFF,
  // so the ranges leave them out.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text must be refused before its missing bytes are read.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Indexed by sequence length, to catch overlong forms: E0 9F BF decodes to 0x7FF, below the
  // 0x800 that three bytes require.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF) return 0;
  if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

// Both are handed to pugixml through data(), so they must remain views of whole null-terminated
// literals. XmlTextWriter::Element spells the same marker out in its own literal.
constexpr std::string_view kEncodingAttribute = "encoding";
constexpr std::string_view kBase64Encoding = "base64";

}  // namespace

bool XmlUtility::IsXmlText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = XmlCharacterAt(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void XmlTextWriter::Indent() {
  out_.insert(out_.end(), static_cast<std::size_t>(depth_), '\t');
}

void XmlTextWriter::Open(std::string_view name) {
  Indent();
  out_.push_back('<');
  Append(name);
  Append(">\n");
  ++depth_;
}

void XmlTextWriter::Close(std::string_view name) {
  // Reversing Open's order puts the end tag at the depth of its start tag. Calls must pair up,
  // because Indent converts the depth to an unsigned count.
  --depth_;
  Indent();
  Append("</");
  Append(name);
  Append(">\n");
}

void XmlTextWriter::Empty(std::string_view name) {
  Indent();
  out_.push_back('<');
  Append(name);
  Append(" />\n");
}

// Scans the text before finishing the start tag, since only the scan shows whether the encoding
// attribute is needed. `run` marks where the part not yet copied to `escaped` begins: for "a<b",
// `escaped` becomes "a&lt;" and `run` 2, leaving "b" for the end. The name is written unescaped,
// so it must already be a valid XML name.
void XmlTextWriter::Element(std::string_view name, std::string_view text) {
  if (text.empty()) return Empty(name);
  Indent();
  out_.push_back('<');
  Append(name);
  std::size_t run = 0;
  std::size_t i = 0;
  std::string escaped;
  for (; i < text.size(); ++i) {
    const uint8_t kind = kEscape.kind[static_cast<uint8_t>(text[i])];
    if (kind == 0) continue;
    if (kind == 2) {
      const std::size_t length = XmlCharacterAt(text, i);
      // Stopping early leaves i below the size, which selects the Base64 branch; what was escaped
      // so far is dropped.
      if (length == 0) break;
      // The loop's own increment covers the last byte of the sequence.
      i += length - 1;
      continue;
    }
    escaped.append(text.substr(run, i - run));
    run = i + 1;
    escaped.append(text[i] == '&' ? "&amp;" : text[i] == '<' ? "&lt;" : "&gt;");
  }
  if (i < text.size()) {
    // Not text that XML 1.0 can hold: carried as Base64, marked for our reader.
    Append(" encoding=\"base64\">");
    // Encodes the whole original text, not just the part from the offending byte.
    Append(SerializationUtility::ToStringBase64(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  } else {
    out_.push_back('>');
    Append(escaped);
    // When the last character was escaped, `run` equals the size and this adds nothing; when none
    // was, it adds the entire text.
    Append(text.substr(run));
  }
  Append("</");
  Append(name);
  Append(">\n");
}

// Texts must come back exactly: whitespace-only text is kept when it is an element's only content,
// and carriage returns are not normalised (the writer emits them raw).
constexpr unsigned kParseOptions =
    (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_fragment | pugi::parse_ws_pcdata_single;

bool XmlUtility::CreateXmlReader(std::span<const uint8_t> ms, pugi::xml_document& reader) {
  return static_cast<bool>(
      reader.load_buffer(ms.data(), ms.size(), kParseOptions, pugi::encoding_auto));
}

// Nodes may point into `ms`, so it must not be resized or refilled while they are in use.
bool XmlUtility::CreateXmlReaderInPlace(std::vector<uint8_t>& ms, pugi::xml_document& reader) {
  return static_cast<bool>(
      reader.load_buffer_inplace(ms.data(), ms.size(), kParseOptions, pugi::encoding_auto));
}

void XmlUtility::WriteDocument(const pugi::xml_document& doc, std::vector<uint8_t>& out) {
  VectorWriter writer(out);
  doc.save(writer, XML_INDENT, XML_SETTINGS, pugi::encoding_utf8);
}

pugi::xml_node XmlUtility::FindElement(const pugi::xml_node& parent, std::string_view name) {
  return FindInOrder(parent, name);
}

std::string XmlUtility::ElementText(const pugi::xml_node& element) {
  std::string text;
  // A missing attribute reads as an empty value and falls through to plain text.
  if (kBase64Encoding == element.attribute(kEncodingAttribute.data()).value()) {
    const std::string carried = element.child_value();
    if (auto bytes = SerializationUtility::FromStringBase64(carried)) {
      return std::string(bytes->begin(), bytes->end());
    }
    // Content that is marked but does not decode is returned as it stands rather than reported.
    return carried;
  }
  // Mixed content arrives as separate nodes: a<![CDATA[b]]>c has three and reads as "abc".
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
  }
  return text;
}

// Adds to the element without replacing anything, so it expects one that has no text yet.
void XmlUtility::SetElementText(pugi::xml_node element, std::string_view text) {
  if (text.empty()) return;
  if (IsXmlText(text)) {
    // The length is passed because a view need not end in a null.
    element.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
    return;
  }
  element.append_attribute(kEncodingAttribute.data()).set_value(kBase64Encoding.data());
  const std::string carried = SerializationUtility::ToStringBase64(
      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  element.append_child(pugi::node_pcdata).set_value(carried.c_str());
}

std::vector<pugi::xml_node> XmlUtility::ChildElements(const pugi::xml_node& element) {
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) children.push_back(child);
  }
  return children;
}

void XmlForm<std::string>::Write(const std::string& value, pugi::xml_node e) {
  XmlUtility::SetElementText(e, value);
}
bool XmlForm<std::string>::Read(pugi::xml_node e, std::string& value) {
  value = XmlUtility::ElementText(e);
  return true;
}

void XmlForm<int32_t>::Write(int32_t value, pugi::xml_node e) {
  XmlUtility::SetElementText(e, std::to_string(value));
}
// On text that does not parse, `value` keeps its old content and the result is false; the other
// number forms behave alike.
bool XmlForm<int32_t>::Read(pugi::xml_node e, int32_t& value) {
  const auto parsed = number_text::ParseInt32(XmlUtility::ElementText(e));
  if (parsed) value = *parsed;
  return parsed.has_value();
}

void XmlForm<int64_t>::Write(int64_t value, pugi::xml_node e) {
  XmlUtility::SetElementText(e, std::to_string(value));
}
bool XmlForm<int64_t>::Read(pugi::xml_node e, int64_t& value) {
  const auto parsed = number_text::ParseInt64(XmlUtility::ElementText(e));
  if (parsed) value = *parsed;
  return parsed.has_value();
}

void XmlForm<bool>::Write(bool value, pugi::xml_node e) {
  XmlUtility::SetElementText(e, value ? "true" : "false");
}
bool XmlForm<bool>::Read(pugi::xml_node e, bool& value) {
  const std::string text = XmlUtility::ElementText(e);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // Blank text has no first character to cut from, and substr would throw at npos; the empty word
  // then fails below. For " true\n" the cut starts at 1 and takes 4 - 1 + 1 = 4 characters.
  const std::string word = first == std::string::npos
                               ? ""
                               : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // The comparison is case-sensitive, so "True" is refused.
  if (word == "true" || word == "1") {
    value = true;
  } else if (word == "false" || word == "0") {
    value = false;
  } else {
    return false;
  }
  return true;
}

void XmlForm<float>::Write(float value, pugi::xml_node e) {
  XmlUtility::SetElementText(e, number_text::FormatFloat(value));
}
bool XmlForm<float>::Read(pugi::xml_node e, float& value) {
  const auto parsed = number_text::ParseFloat(XmlUtility::ElementText(e));
  if (parsed) value = *parsed;
  return parsed.has_value();
}

void XmlForm<double>::Write(double value, pugi::xml_node e) {
  XmlUtility::SetElementText(e, number_text::FormatDouble(value));
}
bool XmlForm<double>::Read(pugi::xml_node e, double& value) {
  const auto parsed = number_text::ParseDouble(XmlUtility::ElementText(e));
  if (parsed) value = *parsed;
  return parsed.has_value();
}

}  // namespace velmora
