// The layout of stop.sys, shared by the store and the code that writes a fresh one.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "settings_row.h"
#include "settings_store.h"

namespace store::schema {

enum class Kind { Text, Boolean, Number };

// A column: its name and its kind.
struct Field {
  std::string_view name;
  Kind kind;
};

inline constexpr std::string_view kTable = "密码";

// A typed field (settings_row.h) as a column.
constexpr Field Column(PasswordField field) { return {field.name, Kind::Text}; }
constexpr Field Column(FlagField field) { return {field.name, Kind::Boolean}; }
constexpr Field Column(MinutesField field) { return {field.name, Kind::Number}; }

// The columns, in their order.
inline constexpr std::array<Field, SettingsStore::kFieldCount> kFields{{
    Column(field::密码),
    Column(field::直接锁定),
    Column(field::全屏),
    Column(field::屏保),
    Column(field::屏保时间),
    Column(field::win屏保),
    Column(field::关闭显示),
    Column(field::关闭显示时间),
    Column(field::自动运行),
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
