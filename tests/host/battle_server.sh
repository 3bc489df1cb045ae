#!/usr/bin/env bash
# battle_server.sh KESTREL DATA DIR: serves the loopback battle match as a
# process of its own (--serve-battle) and plays the whole road against it with
# a second kestrel (--battle-server); both must stop cleanly, the client back
# in the lobby and the server with every client message decoded and in order.
set -u
kestrel=$1 data=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir"
for attempt in 1 2 3 4 5; do
  port=$((20000 + (RANDOM % 40000)))
  "$kestrel" --data "$data" --serve-battle "$port" --rounds 2 --round-seconds 2 --persistent "$dir/server" \
    >"$dir/server.log" 2>&1 &
  server=$!
  # The server says where it listens once it does; a port taken fails its start.
  for _ in $(seq 1 100); do
    grep -q "battle server: waiting for the login" "$dir/server.log" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "battle server: waiting for the login" "$dir/server.log" && break
  wait "$server"
done
"$kestrel" --data "$data" --no-update --seconds 200 --battle-server "127.0.0.1:$port" --persistent "$dir/client" \
  >"$dir/client.log" 2>&1
client=$?
# The server stops by itself once its battle is over and the client has gone.
for _ in $(seq 1 300); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
kill "$server" 2>/dev/null
wait "$server"
served=$?
echo "--- client"; cat "$dir/client.log"; echo "--- server"; cat "$dir/server.log"
[ "$client" -eq 0 ] || { echo "the client exited with $client"; exit 1; }
[ "$served" -eq 0 ] || { echo "the server exited with $served"; exit 1; }
expect() {
  grep -Eq -- "$2" "$1" || { echo "expected a line matching: $2 (in $1)"; exit 1; }
}
expect "$dir/client.log" "match 501 started .*battle server 127\.0\.0\.1:$port$"
expect "$dir/client.log" "battle ended after 2 rounds"
expect "$dir/client.log" "^kestrel: back in the lobby: flow Lobby, status 1, result [0-9]+:[0-9]+"
expect "$dir/server.log" "battle server: ended"
expect "$dir/server.log" "the battle server played 2 rounds .* 0 undecodable, 0 out of order"
! grep -Eq "kestrel: error|battle peer:" "$dir/client.log" "$dir/server.log" || { echo "an error was logged"; exit 1; }
exit 0
