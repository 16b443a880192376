# A private dovecot for the mail tests and benchmarks: its own configuration in a temporary
# directory, a plain listener on a free loopback port, a TLS listener on port 995 of two
# loopback addresses of its own (the certificate, from a test CA made here, names only the
# first), a plain listener on port 995 of a third address (where TLS meets a plain greeting),
# and two users: alice (3 messages) and bob (none).
# Beside them, on the first two addresses: POP3 with STLS on POP_PORT, POP3 over TLS on
# POPS_PORT, IMAP with STARTTLS on IMAP_PORT and IMAP over TLS on IMAPS_PORT; on the third,
# IMAP on IMAP_PORT without STARTTLS.
# Source it, then: dovecot_start DIR; afterwards dovecot_stop. Sets POP_PORT, POPS_PORT,
# IMAP_PORT, IMAPS_PORT, TLS_ADDR, OTHER_ADDR, PLAIN995_ADDR, CA_FILE and MAIL_DIR (alice's
# Maildir). DIR is made here; the mail user must be able to enter its parents.

MAIL_USER=orvelmail

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

dovecot_install() {
    command -v dovecot >/dev/null && [[ -x /usr/lib/dovecot/imap ]] && return 0
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        dovecot-core dovecot-pop3d dovecot-imapd openssl
}

# port_free ADDR PORT: nothing answers there.
port_free() {
    ! (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null
}

greets() {
    { exec 3<>"/dev/tcp/127.0.0.1/$POP_PORT"; } 2>/dev/null || return 1
    local line=
    read -r -t 2 line <&3 || true
    exec 3>&-
    [[ "$line" == "+OK"* ]]
}

tls_greets() {
    # The server closes after QUIT, which ends s_client.
    printf 'QUIT\r\n' | timeout 5 openssl s_client -connect "$TLS_ADDR:995" -quiet 2>/dev/null | head -n 1 |
        grep -q '^+OK'
}

dovecot_certificates() {
    local d=$1
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Orvel test CA" \
        -keyout "$d/ca.key" -out "$d/ca.pem" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$TLS_ADDR" -keyout "$d/server.key" -out "$d/server.csr" 2>/dev/null
    printf 'subjectAltName=IP:%s\nbasicConstraints=CA:FALSE\n' "$TLS_ADDR" >"$d/server.ext"
    openssl x509 -req -in "$d/server.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
        -extfile "$d/server.ext" -out "$d/server.pem" 2>/dev/null
    CA_FILE=$d/ca.pem
}

dovecot_mailboxes() {
    local d=$1 uid gid n
    id "$MAIL_USER" >/dev/null 2>&1 ||
        as_root useradd --system --no-create-home --shell /usr/sbin/nologin "$MAIL_USER"
    uid=$(id -u "$MAIL_USER")
    gid=$(id -g "$MAIL_USER")
    MAIL_UID=$uid
    for user in alice bob; do
        mkdir -p "$d/mail/$user/Maildir/"{cur,new,tmp}
    done
    for n in 1 2 3; do
        printf 'From: someone@example.org\r\nTo: alice@example.org\r\nSubject: test %s\r\n\r\nMessage %s.\r\n' \
            "$n" "$n" >"$d/mail/alice/Maildir/new/100000000$n.M$n.orvel"
    done
    printf 'alice:{PLAIN}secret1:%s:%s::%s/mail/alice\nbob:{PLAIN}secret2:%s:%s::%s/mail/bob\n' \
        "$uid" "$gid" "$d" "$uid" "$gid" "$d" >"$d/users"
    as_root chown -R "$uid:$gid" "$d/mail"
    MAIL_DIR=$d/mail/alice/Maildir
    chmod 711 "$d"
}

dovecot_config() {
    local d=$1
    cat >"$d/dovecot.conf" <<CONF
protocols = pop3 imap
listen = 127.0.0.1
base_dir = $d/run
state_dir = $d/state
log_path = $d/dovecot.log
default_internal_user = dovecot
default_login_user = dovenull
first_valid_uid = $MAIL_UID
last_valid_uid = 0
mail_location = maildir:~/Maildir
disable_plaintext_auth = no
auth_failure_delay = 0
ssl = yes
ssl_cert = <$d/server.pem
ssl_key = <$d/server.key
ssl_min_protocol = TLSv1.2
passdb {
  driver = passwd-file
  args = $d/users
}
passdb {
  driver = static
  args = nopassword=y nodelay=y
  result_success = continue-fail
}
userdb {
  driver = passwd-file
  args = $d/users
}
service pop3-login {
  inet_listener pop3 {
    port = $POP_PORT
    ssl = no
  }
  inet_listener pop3s {
    address = $TLS_ADDR $OTHER_ADDR
    port = 995
    ssl = yes
  }
  inet_listener pop3plain995 {
    address = $PLAIN995_ADDR
    port = 995
    ssl = no
  }
  inet_listener pop3stls {
    address = $TLS_ADDR $OTHER_ADDR
    port = $POP_PORT
    ssl = no
  }
  inet_listener pop3s_elsewhere {
    address = $TLS_ADDR $OTHER_ADDR
    port = $POPS_PORT
    ssl = yes
  }
}
service imap-login {
  inet_listener imap {
    address = $TLS_ADDR $OTHER_ADDR $PLAIN995_ADDR
    port = $IMAP_PORT
  }
  inet_listener imaps {
    address = $TLS_ADDR $OTHER_ADDR
    port = $IMAPS_PORT
    ssl = yes
  }
}
# A server that offers no STARTTLS.
local $PLAIN995_ADDR {
  ssl = no
}
CONF
}

# dovecot_start DIR: tries a few ports and addresses until one instance greets.
dovecot_start() {
    local d=$1 attempt
    DOVECOT_DIR=$d
    dovecot_install || { echo "dovecot is not installed" >&2; return 1; }
    mkdir -p "$d/run" "$d/state"
    dovecot_mailboxes "$d"
    for attempt in 1 2 3 4 5; do
        POP_PORT=$((20000 + RANDOM % 30000))
        POPS_PORT=$((POP_PORT + 1)) IMAP_PORT=$((POP_PORT + 2)) IMAPS_PORT=$((POP_PORT + 3))
        local n=$((2 + RANDOM % 250))
        TLS_ADDR=127.0.$n.1 OTHER_ADDR=127.0.$n.2 PLAIN995_ADDR=127.0.$n.3
        port_free 127.0.0.1 "$POP_PORT" && port_free "$TLS_ADDR" 995 && port_free "$OTHER_ADDR" 995 &&
            port_free "$PLAIN995_ADDR" 995 && port_free "$TLS_ADDR" "$POP_PORT" &&
            port_free "$TLS_ADDR" "$POPS_PORT" && port_free "$TLS_ADDR" "$IMAP_PORT" &&
            port_free "$TLS_ADDR" "$IMAPS_PORT" || continue
        dovecot_certificates "$d"
        dovecot_config "$d"
        dovecot -F -c "$d/dovecot.conf" >>"$d/dovecot.out" 2>&1 &
        DOVECOT_PID=$!
        local i
        for ((i = 0; i < 100; i++)); do
            kill -0 "$DOVECOT_PID" 2>/dev/null || break
            greets && tls_greets && return 0
            sleep 0.05
        done
        dovecot_stop
    done
    echo "dovecot did not start: $(tail -n 5 "$d/dovecot.log" "$d/dovecot.out" 2>/dev/null)" >&2
    return 1
}

dovecot_stop() {
    [[ -n "${DOVECOT_PID:-}" ]] || return 0
    kill -TERM "$DOVECOT_PID" 2>/dev/null || true
    local i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$DOVECOT_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$DOVECOT_PID" 2>/dev/null || true
    wait "$DOVECOT_PID" 2>/dev/null || true
    DOVECOT_PID=
}
