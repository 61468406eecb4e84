#include <nlohmann/json.hpp>
#include <string>

#include "art_pack/manifest.hpp"
#include "art_pack/manifest_schema.hpp"

namespace art_pack {
namespace {

// Keeps members in the order they are added, which is the records' key order.
using Json = nlohmann::ordered_json;

template <class T>
Json to_json(const T& value) {
    if constexpr (schema::IS_RECORD<T>) {
        using R = schema::Record<T>;
        Json object = Json::object();
        for (std::size_t k = 0; k < R::KEYS.size(); ++k) {
            R::field(value, k, [&]<class F>(const F& field) {
                if constexpr (schema::IsOptional<F>::value) {
                    if (!field) return;
                } else if constexpr (schema::IsVector<F>::value) {
                    if (field.empty() && (R::OMIT_EMPTY >> k & 1u)) return;
                }
                object.emplace(std::string(R::KEYS[k]), to_json(field));
            });
        }
        return object;
    } else if constexpr (schema::IsOptional<T>::value) {
        return to_json(*value);
    } else if constexpr (std::is_same_v<T, render::Color>) {
        return Json::array({value.r, value.g, value.b});
    } else if constexpr (schema::IsVector<T>::value || schema::FixedLength<T>::value != 0) {
        Json array = Json::array();
        for (const auto& element : value) array.push_back(to_json(element));
        return array;
    } else {
        return Json(value);
    }
}

}  // namespace

std::string write_manifest(const Manifest& manifest) {
    // Text that is not UTF-8 is written with replacement characters rather
    // than refused: the writer never fails.
    return to_json(manifest).dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace art_pack
