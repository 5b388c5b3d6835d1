/*
 * Turns a settings-store failure into the warning shown to the user: a fixed heading, the file's
 * path, and one sentence chosen by the kind of problem the error carries.
 */
#include "app/store_messages.h"

namespace app {

std::string storeProblemMessage(const store::StoreError& error, const std::string& file) {
  // Stays empty for a problem value the switch does not list, so the message then ends with the
  // path and a bare newline.
  const char* reason = "";
  switch (error.problem()) {
    case store::Problem::FileMissing: reason = "文件不存在。"; break;
    case store::Problem::Damaged: reason = "文件已损坏，或者不是设置文件。"; break;
    case store::Problem::NotOurs: reason = "这不是 Velmora 的设置文件。"; break;
    case store::Problem::NoRow: reason = "文件中没有设置记录。"; break;
    case store::Problem::UnknownField: reason = "文件中缺少设置项。"; break;
    case store::Problem::Busy: reason = "文件正被其他程序使用，请稍后再试。"; break;
    case store::Problem::ReadOnly: reason = "文件是只读的，无法保存设置。"; break;
    case store::Problem::Io: reason = "读写文件时出错。"; break;
  }
  return "设置文件无法使用：\n" + file + "\n" + reason;
}

}  // namespace app
