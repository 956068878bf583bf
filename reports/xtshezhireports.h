#pragma once
#include "platform/report.h"

// The settings window's printer test pages (Txtshezhi): "欢迎光临", the shop
// name as the window's "公司名称" box holds it, and a test sentence.
namespace reports::xtshezhi {

platform::Report RMReport1(const QString &shopName); // 58 mm
platform::Report RMReport2(const QString &shopName); // 76 mm
platform::Report RMReport3(const QString &shopName); // 120 mm paper (115 mm page)

} // namespace reports::xtshezhi
