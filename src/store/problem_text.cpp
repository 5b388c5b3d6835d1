#include "problem_text.h"

namespace store {

std::string ProblemReason(const StoreError& error) {
  switch (error.problem()) {
    case Problem::FileMissing: return "文件不存在。";
    case Problem::Damaged: return "文件已损坏，或者不是设置文件。";
    case Problem::NotOurs: return "这不是 Velmora 的设置文件。";
    case Problem::NoRow: return "文件中没有设置记录。";
    case Problem::UnknownField: return "文件中缺少设置项。";
    case Problem::Busy: return "文件正被其他程序使用，请稍后再试。";
    case Problem::ReadOnly: return "文件是只读的。";
    case Problem::Io: return "读写文件时出错。";
  }
  return {};
}

}  // namespace store
