// The user's sentence for each kind of store problem.
#include "problem_text.h"

namespace store {

// Maps the error's problem kind to the one sentence that the settings dialog shows under the file
// path in its load and save warnings.
std::string ProblemReason(const StoreError& error) {
  switch (error.problem()) {
    case Problem::FileMissing: return "文件不存在。";
    case Problem::Damaged: return "文件已损坏，或者不是设置文件。";
    case Problem::OldFormat:
      return "这是旧版 Velmora 的设置文件（Access 数据库），本版本无法读取。\n"
             "请用本版本附带的 stop.sys 替换它；替换后解锁密码恢复为初始密码 408317。";
    case Problem::NotOurs: return "这不是 Velmora 的设置文件。";
    case Problem::NoRow: return "文件中没有设置记录。";
    case Problem::UnknownField: return "文件中缺少设置项。";
    case Problem::Busy: return "文件正被其他程序使用，请稍后再试。";
    case Problem::ReadOnly: return "文件是只读的。";
    case Problem::Io: return "读写文件时出错。";
  }
  // Reached only for a value outside the listed cases, which gives an empty reason.
  return {};
}

}  // namespace store
