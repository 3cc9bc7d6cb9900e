#include "persistence/xml_utility.h"

#include <stdexcept>

#include "persistence/number_text.h"

namespace velmora {
namespace {

class VectorWriter final : public pugi::xml_writer {
 public:
  explicit VectorWriter(std::vector<uint8_t>& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), bytes, bytes + size);
  }

 private:
  std::vector<uint8_t>& out_;
};

pugi::xml_node FindInOrder(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (name == child.name()) return child;
    if (pugi::xml_node inner = FindInOrder(child, name)) return inner;
  }
  return {};
}

// 1 for the bytes pugixml escapes in element text.
struct EscapeTable {
  bool special[256];
  constexpr EscapeTable() : special() {
    for (int c = 0; c < 32; ++c) special[c] = c != '\t' && c != '\n' && c != '\r';
    special[static_cast<uint8_t>('&')] = special[static_cast<uint8_t>('<')] =
        special[static_cast<uint8_t>('>')] = true;
  }
};
constexpr EscapeTable kEscape;

}  // namespace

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

void XmlTextWriter::Element(std::string_view name, std::string_view text) {
  if (text.empty()) return Empty(name);
  Indent();
  out_.push_back('<');
  Append(name);
  out_.push_back('>');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (!kEscape.special[c]) continue;
    Append(text.substr(run, i - run));
    run = i + 1;
    if (c == '&') {
      Append("&amp;");
    } else if (c == '<') {
      Append("&lt;");
    } else if (c == '>') {
      Append("&gt;");
    } else {
      const char code[5] = {'&', '#', static_cast<char>('0' + c / 10),
                            static_cast<char>('0' + c % 10), ';'};
      Append(std::string_view(code, 5));
    }
  }
  Append(text.substr(run));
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
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
  }
  return text;
}

void XmlUtility::SetElementText(pugi::xml_node element, std::string_view text) {
  if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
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
  const std::string word = first == std::string::npos
                               ? ""
                               : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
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
