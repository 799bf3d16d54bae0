# Sourced by the benchmarks of the download page's content list.

# start_content_list_server FOLDER ITEMS [NAME_CHARS]: starts the stand-in account server with one account
# (bench@example.com, password bench) whose GET_CONTENT_LIST answer lists ITEMS items of three packages
# each, with their install descriptions and release notes (the largest real list has 5,000 items,
# 15.3 MB), the second item named with NAME_CHARS characters when given; its scenario and request log go
# into FOLDER. Sets server_pid and content_address (the client interface's address); the caller stops
# the server.
start_content_list_server() {
    local folder=$1 items=$2 name_chars=${3:-0}
    rm -f "$folder/port"
    python3 - "$folder/scenario.json" "$items" "$name_chars" <<'PY'
import json, sys
path, count, name_chars = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
shape = {"items": count, "packages": 3, "releaseNotes": True}
if name_chars:
    shape["nameChars"] = name_chars
json.dump({"accounts": [{"email": "bench@example.com", "password": "bench"}],
           "getContentList": {"longList": shape}}, open(path, "w"))
PY
    python3 "$(dirname "${BASH_SOURCE[0]}")/../tests/fakes/account_server.py" --scenario "$folder/scenario.json" \
        --log "$folder/requests.jsonl" >"$folder/port" &
    server_pid=$!
    for _ in $(seq 1 100); do [ -s "$folder/port" ] && break; sleep 0.1; done
    content_address="http://127.0.0.1:$(head -n1 "$folder/port")/lorix/client"
}
