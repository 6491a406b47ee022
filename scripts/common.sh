# Shared by ./run and ./test: packages, build, and a PostgreSQL 15 cluster of the project's own.
# shellcheck shell=bash

TORNAK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PG_BIN=/usr/lib/postgresql/15/bin
DB_ROLE=Vestu
DB_PASSWORD='tq618#+='
# Unprivileged system user that runs the cluster when we are root (PostgreSQL refuses root).
PG_OS_USER=tornakpg

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-psql
  qt6-translations-l10n libgl-dev libpq-dev libzip-dev postgresql-15 postgresql-client-15
  fontconfig fonts-liberation2 fonts-urw-base35 locales libc-l10n zip unzip)
# Spanish messages of the server, libpq and the C library.
SPANISH_LOCALE=es_ES.UTF-8

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Without root and without sudo nothing can be installed: says what root must do (WHAT) and stops.
need_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  command -v sudo >/dev/null 2>&1 && return 0
  {
    echo "Hace falta instalar, como root, $1."
    echo "Este usuario no es root y el sistema no tiene sudo: ejecute una vez como root"
    echo "  $2"
    echo "(o el mismo ./run o ./test como root, que lo hacen solos) y vuelva a intentarlo."
  } >&2
  exit 1
}

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    need_root "los paquetes ${missing[*]}" \
      "apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    echo "Instalando paquetes: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  ensure_locale
}

# Generates the Spanish locale when the system lacks it.
ensure_locale() {
  # grep reads all of the list (no -q): an early exit would fail the pipe under pipefail.
  locale -a 2>/dev/null | grep -ix 'es_ES\.utf-\?8' >/dev/null && return 0
  need_root "la configuración regional $SPANISH_LOCALE" \
    "sed -i 's/^# *$SPANISH_LOCALE UTF-8/$SPANISH_LOCALE UTF-8/' /etc/locale.gen && locale-gen"
  echo "Generando la configuración regional $SPANISH_LOCALE"
  if grep -q "^# *$SPANISH_LOCALE UTF-8" /etc/locale.gen; then
    as_root sed -i "s/^# *$SPANISH_LOCALE UTF-8/$SPANISH_LOCALE UTF-8/" /etc/locale.gen
  elif ! grep -q "^$SPANISH_LOCALE UTF-8" /etc/locale.gen; then
    echo "$SPANISH_LOCALE UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
}

# Build folder; helpers working side by side may set their own.
# TORNAK_JOBS: how many compilers and test programs run at once (all cores unless set).
TORNAK_JOBS=${TORNAK_JOBS:-$(nproc)}
TORNAK_BUILD=${TORNAK_BUILD:-$TORNAK_ROOT/build}

build() {
  local dir=$TORNAK_BUILD
  cmake -S "$TORNAK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  # TORNAK_TARGETS limits the build to some targets (e.g. while other rooms are half-built).
  # shellcheck disable=SC2086
  cmake --build "$dir" -j"$TORNAK_JOBS" ${TORNAK_TARGETS:+--target $TORNAK_TARGETS}
}

# Runs a command as the cluster's owner.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$PG_OS_USER" -- "$@"; else "$@"; fi
}

ensure_pg_user() {
  if [ "$(id -u)" -eq 0 ] && ! id "$PG_OS_USER" >/dev/null 2>&1; then
    useradd --system --home-dir /nonexistent --shell /usr/sbin/nologin "$PG_OS_USER"
  fi
}

# pg_reachable DATADIR: the cluster's owner can reach DATADIR (or the folder it would be made in);
# otherwise says so in Spanish and fails, before anything is created.
pg_reachable() {
  local data=$1 dir=$1
  while [ ! -e "$dir" ]; do dir=$(dirname "$dir"); done
  if [ "$(id -u)" -eq 0 ]; then
    ensure_pg_user
    [ "$dir" = "$data" ] && dir=$(dirname "$data")   # the data folder itself is given to the owner
    if ! runuser -u "$PG_OS_USER" -- test -x "$dir" 2>/dev/null; then
      {
        echo "El servidor de la base de datos corre con el usuario $PG_OS_USER, que no puede entrar en $dir:"
        echo "no puede guardar sus datos en $data. Elija con TORNAK_DATA una carpeta a la que llegue"
        echo "cualquier usuario (por ejemplo /var/lib/tornak, la de siempre de root, o /srv/tornak)."
      } >&2
      return 1
    fi
  elif { [ "$dir" = "$data" ] && [ ! -O "$data" ]; } || { [ "$dir" != "$data" ] && [ ! -w "$dir" ]; } ||
    [ ! -x "$dir" ]; then
    echo "No se puede usar $data para los datos: $dir no es de este usuario ($(id -un)) o no admite escritura." >&2
    return 1
  fi
}

# pg_init DATADIR: creates the cluster when DATADIR holds none.
pg_init() {
  local data=$1
  ensure_pg_user
  if [ ! -f "$data/PG_VERSION" ]; then
    pg_reachable "$data" || return 1
    (umask 022 && mkdir -p "$data")
    [ "$(id -u)" -eq 0 ] && chown "$PG_OS_USER" "$data"
    chmod 700 "$data"
    as_pg "$PG_BIN/initdb" -D "$data" -U postgres -E UTF8 --locale=C.UTF-8 \
      --auth-local=trust --auth-host=scram-sha-256 >/dev/null
  fi
}

# pg_running DATADIR: the cluster of DATADIR is running (its port is then pg_port_of DATADIR).
pg_running() {
  [ -f "$1/postmaster.pid" ] && as_pg "$PG_BIN/pg_ctl" -D "$1" status >/dev/null 2>&1
}

pg_port_of() {
  sed -n 4p "$1/postmaster.pid"
}

# pg_start DATADIR PORT: starts the cluster listening on localhost:PORT, socket inside DATADIR.
# Quiet: on failure pg_ctl's own words are left in DATADIR/pg_ctl.log and the server's in server.log.
pg_start() {
  local data=$1 port=$2
  as_pg "$PG_BIN/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 \
    -o "-p $port -k $data -c listen_addresses=localhost -c fsync=${PG_FSYNC:-on} -c lc_messages=$SPANISH_LOCALE" \
    start >/dev/null 2>"$data/pg_ctl.log" && return 0
  echo "No se pudo iniciar PostgreSQL en el puerto $port; lo último que dijo el servidor ($data/server.log):" >&2
  tail -n 5 "$data/server.log" >&2 2>/dev/null || true
  return 1
}

# pg_stop DATADIR: stops the cluster when it runs; fails when it still runs after.
pg_stop() {
  local data=$1
  pg_running "$data" || return 0
  as_pg "$PG_BIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
  ! pg_running "$data"
}

# port_in_use PORT: something accepts connections on localhost:PORT (IPv4 or IPv6).
port_in_use() {
  local host
  for host in 127.0.0.1 ::1; do
    (exec 3<>"/dev/tcp/$host/$1") 2>/dev/null && return 0
  done
  return 1
}

# psql as the cluster's superuser through its socket: pg_admin DATADIR PORT [psql args]
pg_admin() {
  local data=$1 port=$2; shift 2
  psql -X -q -v ON_ERROR_STOP=1 -h "$data" -p "$port" -U postgres "$@"
}

# psql as the program's role over TCP: pg_role PORT DATABASE [psql args]
pg_role() {
  local port=$1 db=$2; shift 2
  PGPASSWORD=$DB_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U "$DB_ROLE" -d "$db" "$@"
}

# ensure_role DATADIR PORT: the program's role, allowed to create databases (tests copy templates).
ensure_role() {
  local data=$1 port=$2
  if [ -z "$(pg_admin "$data" "$port" -d postgres -tAc "select 1 from pg_roles where rolname='$DB_ROLE'")" ]; then
    pg_admin "$data" "$port" -d postgres -c "CREATE ROLE \"$DB_ROLE\" LOGIN CREATEDB PASSWORD '$DB_PASSWORD'"
  fi
}

db_exists() {
  local data=$1 port=$2 db=$3
  [ -n "$(pg_admin "$data" "$port" -d postgres -tAc "select 1 from pg_database where datname='$db'")" ]
}

# create_db DATADIR PORT NAME SQLFILE...: creates NAME owned by the role and loads the files as the role.
create_db() {
  local data=$1 port=$2 db=$3; shift 3
  pg_admin "$data" "$port" -d postgres -c "CREATE DATABASE \"$db\" OWNER \"$DB_ROLE\" ENCODING 'UTF8' TEMPLATE template0"
  local f
  for f in "$@"; do
    pg_role "$port" "$db" -f "$f" >/dev/null
  done
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null &&
    return 0
  local port
  while port=$((20000 + RANDOM % 20000)) && port_in_use "$port"; do :; done
  echo "$port"
}
