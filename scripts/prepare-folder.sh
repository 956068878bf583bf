#!/usr/bin/env bash
# Prepares the program folder beside the executable: the database file when it
# is missing, the default picture, the ini file, the backup folder and the
# sample member workbook (made by maketemplate, built beside makedb).
set -euo pipefail
prog="$1"
makedb="$2"
here="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$prog/database" "$prog/backup" "$prog/image"
"$makedb" "$prog"
"$(dirname "$makedb")/maketemplate" "$prog"
[ -f "$prog/image/001.jpg" ] || cp "$here/resources/image/001.jpg" "$prog/image/001.jpg"
if [ ! -f "$prog/myini.ini" ]; then
  printf '[程序参数]\n滚动字幕=欢迎使用澄枫会员管理系统！\n积分规则=四舍五入\n' > "$prog/myini.ini"
fi
# The program's own guide, shown by "系统帮助" when there is no help.chm.
cp -f "$here/resources/help/help.html" "$prog/help.html"
