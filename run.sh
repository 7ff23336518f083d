#!/usr/bin/env bash
# Installs what is missing, builds, creates the database on first start and
# starts the main program. Arguments are passed on to vrmx6.4.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# Only the two programs: the tests and benchmarks are ./test.sh's business.
scripts/build.sh build --target vrmx6.4 vrmxmaint
# The program folder: both programs and the database "仓库管理.mdb" beside them.
cmake --install build --prefix "$PWD/program" > /dev/null
db="$PWD/program/仓库管理.mdb"
if [ -z "${VRMX_DATABASE:-}" ] && [ ! -e "$db" ]; then
  echo "第一次启动：创建数据库 $db"
  echo "请设置管理员（用户名“管理员”）的密码。"
  program/vrmxmaint --create-database "$db"
fi
exec program/vrmx6.4 "$@"
