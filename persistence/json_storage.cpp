/*
 * Converts handlers' envelopes to JSON text and back in two layouts. In the string layout each
 * member holds a whole envelope as JSON inside a string, so reading takes two passes:
 * DeserializeStringDictionary splits the members and ConvertToWrapperDictionary parses each text.
 * In the wrapper layout the envelope is a nested object and one pass is enough. The two
 * string-layout readers parse inside SafeJSONExecute, which logs failures; the other readers let
 * exceptions reach the caller.
 */
#include "persistence/json_storage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

#include "devlog/dev_log.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;

// Runs one JSON step; failures become one error line and a false result.
bool SafeJSONExecute(const std::function<void()>& action) {
  // An action that throws may already have changed what it captured, so callers must discard their
  // partial result on false. The parse_error handler has to stay ahead of the one for its base
  // std::exception.
  try {
    action();
    return true;
  } catch (const Json::parse_error& e) {
    DevLog::LogError(JSONStorage::kLogCategory, std::string("JSON reader exception:\n") + e.what());
  } catch (const std::exception& e) {
    DevLog::LogError(JSONStorage::kLogCategory, std::string("Exception:\n") + e.what());
  }
  return false;
}

std::string Dump(const Json& json) {
  // Invalid UTF-8 in a handler's text must not make a writer throw; it is replaced.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json EnvelopeJson(const SaveDataWrapper& wrapper) {
  Json json = Json::object();
  // Absent data becomes an explicit null, which EnvelopeFromJsonValue reads back as absent.
  // ordered_json keeps insertion order, so data precedes version.
  json["data"] = wrapper.data ? Json(*wrapper.data) : Json(nullptr);
  json["version"] = wrapper.version;
  return json;
}

// A JSON null means no envelope, while an empty object gives an envelope with no data and version
// 0.
std::optional<SaveDataWrapper> EnvelopeFromJsonValue(const Json& json) {
  if (json.is_null()) return std::nullopt;
  if (!json.is_object()) throw std::invalid_argument("an envelope must be a JSON object");
  SaveDataWrapper wrapper;
  if (auto it = json.find("data"); it != json.end()) {
    if (it->is_string()) {
      wrapper.data = it->get<std::string>();
    } else if (it->is_number() || it->is_boolean()) {
      // A bare scalar is taken as its JSON text: 5 becomes "5" and true becomes "true".
      wrapper.data = Dump(*it);
    } else if (!it->is_null()) {
      throw std::invalid_argument("envelope member \"data\" must be a string");
    }
  }
  // A missing version keeps 0, but unlike data an explicit null is refused, because it is not a
  // number.
  if (auto it = json.find("version"); it != json.end()) {
    if (it->is_number_integer()) {
      const auto value = it->get<int64_t>();
      if (value < std::numeric_limits<int32_t>::min() ||
          value > std::numeric_limits<int32_t>::max()) {
        throw std::out_of_range("envelope member \"version\" is out of range");
      }
      wrapper.version = static_cast<int32_t>(value);
    } else if (it->is_number_unsigned() || it->is_number_float()) {
      const double value = it->get<double>();
      if (value != static_cast<double>(static_cast<int32_t>(value))) {
        throw std::out_of_range("envelope member \"version\" is not a 32-bit integer");
      }
      wrapper.version = static_cast<int32_t>(value);
    } else {
      throw std::invalid_argument("envelope member \"version\" must be a number");
    }
  }
  return wrapper;
}

SaveDataWrapper HandlerEnvelope(ISaveDataHandler& handler) {
  return SaveDataWrapper(handler.GetSaveData(), handler.SaveDataVersion());
}

}  // namespace

std::string JSONStorage::EnvelopeToJson(const SaveDataWrapper& wrapper) {
  return Dump(EnvelopeJson(wrapper));
}

std::optional<SaveDataWrapper> JSONStorage::EnvelopeFromJson(std::string_view json) {
  return EnvelopeFromJsonValue(Json::parse(json));
}

std::string JSONStorage::SerializeStringDictionary(const HandlerList& dataHandlers) {
  Json json = Json::object();
  for (const auto& [key, handler] : dataHandlers) {
    // The envelope is dumped to text and stored as a string, so the outer dump escapes its quotes:
    // data "a" with version 1 under K gives {"K":"{\"data\":\"a\",\"version\":1}"}.
    json[key] = EnvelopeToJson(HandlerEnvelope(*handler));
  }
  return Dump(json);
}

std::optional<JSONStorage::StringList> JSONStorage::DeserializeStringDictionary(
    std::string_view json) {
  StringList result;
  const bool ok = SafeJSONExecute([&] {
    const Json parsed = Json::parse(json);
    if (!parsed.is_object()) throw std::invalid_argument("the save text is not a JSON object");
    for (const auto& [key, value] : parsed.items()) {
      if (value.is_string()) {
        result.emplace_back(key, value.get<std::string>());
      } else if (value.is_null()) {
        result.emplace_back(key, std::nullopt);
      } else if (value.is_number() || value.is_boolean()) {
        result.emplace_back(key, Dump(value));
      } else {
        throw std::invalid_argument("member \"" + key + "\" is not a text");
      }
    }
  });
  // Members read before a failure are dropped too; one nested object or array rejects the whole
  // text.
  if (!ok) return std::nullopt;
  return result;
}

JSONStorage::WrapperList JSONStorage::ConvertToWrapperDictionary(const StringList& oldStyle) {
  WrapperList result;
  for (const auto& entry : oldStyle) {
    const std::string& key = entry.first;
    const std::optional<std::string>& text = entry.second;
    std::optional<SaveDataWrapper> wrapper;
    const bool ok = SafeJSONExecute([&] {
      if (text) wrapper = EnvelopeFromJson(*text);
    });
    // Only the failed entry is skipped. If an earlier entry had the same key, its envelope stays.
    if (!ok) continue;
    auto existing = std::find_if(result.begin(), result.end(),
                                 [&](const auto& done) { return done.first == key; });
    // A repeated key keeps its first position and takes the later envelope, even an absent one.
    if (existing != result.end()) {
      existing->second = std::move(wrapper);
    } else {
      result.emplace_back(key, std::move(wrapper));
    }
  }
  return result;
}

std::string JSONStorage::SerializeWrapperDictionary(const HandlerList& dataHandlers) {
  Json json = Json::object();
  for (const auto& [key, handler] : dataHandlers)
    json[key] = EnvelopeJson(HandlerEnvelope(*handler));
  return Dump(json);
}

JSONStorage::WrapperList JSONStorage::DeserializeWrapperDictionary(std::string_view json) {
  const Json parsed = Json::parse(json);
  if (!parsed.is_object()) {
    throw Json::type_error::create(302, "the wrapper dictionary is not a JSON object", &parsed);
  }
  WrapperList result;
  for (const auto& [key, value] : parsed.items())
    result.emplace_back(key, EnvelopeFromJsonValue(value));
  return result;
}

}  // namespace velmora
