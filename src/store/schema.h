// The layout of stop.sys, shared by the store and the code that writes a fresh one.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "settings_store.h"

namespace store::schema {

enum class Kind { Text, Boolean, Number };

struct Field {
  std::string_view name;
  Kind kind;
};

inline constexpr std::string_view kTable = "密码";

inline constexpr std::array<Field, SettingsStore::kFieldCount> kFields{{
    {"密码", Kind::Text},
    {"直接锁定", Kind::Boolean},
    {"全屏", Kind::Boolean},
    {"屏保", Kind::Boolean},
    {"屏保时间", Kind::Number},
    {"win屏保", Kind::Boolean},
    {"关闭显示", Kind::Boolean},
    {"关闭显示时间", Kind::Number},
    {"自动运行", Kind::Boolean},
}};

// Whether VALUE may stand in a field of KIND; Null may stand in any.
inline bool Fits(Kind kind, const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return true;
  switch (kind) {
    case Kind::Text: return std::holds_alternative<std::string>(value);
    case Kind::Boolean: return std::holds_alternative<bool>(value);
    case Kind::Number: return std::holds_alternative<double>(value);
  }
  return false;
}

inline std::string_view TypeName(Kind kind) {
  switch (kind) {
    case Kind::Text: return "TEXT";
    case Kind::Boolean: return "BOOLEAN";
    case Kind::Number: return "REAL";
  }
  return {};
}

inline std::string Quoted(std::string_view name) {
  std::string quoted(1, '"');
  quoted += name;
  quoted += '"';
  return quoted;
}

inline std::string FieldList() {
  std::string list;
  for (const Field& field : kFields) {
    if (!list.empty()) list += ", ";
    list += Quoted(field.name);
  }
  return list;
}

using Values = std::array<Value, SettingsStore::kFieldCount>;

}  // namespace store::schema
