# Sourced by `scripts/run --demo` and the start-up bench: a scratch world in which Lorix can be tried
# as a new user would. It makes, under $DEMO_DIR (a new temporary folder unless set):
#   - a program tree (bin/ with the built programs, share/ and etc/Lorix/ of the build) whose app.xml
#     beside the program points the GUI at a stand-in account server on 127.0.0.1,
#   - a simulated machine (sim.xml) with one navigation device: internal memory E: and a card F:,
#     filled from examples/device,
#   - an empty home, so the user's own settings stay untouched,
# starts the stand-in account server with $DEMO_SCENARIO (a JSON file; the demo's own by default) and
# exports what Lorix needs to run in it. demo_stop ends the server.
# A caller that runs its own stand-ins (the journey tests) sets DEMO_PORT and DEMO_CONTACTS_PORT; their
# scenarios and logs then are the caller's, and only the world is laid out here.
# Needs: ROOT and BUILD_DIR (scripts/common.sh sets them).

# Waits up to 10 s for a started stand-in to write its port into the file.
demo_wait_for_port() { # FILE WHAT
    local waited=0
    until [ -s "$1" ]; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt 100 ] || { echo "$2 did not start" >&2; return 1; }
    done
}

demo_prepare() {
    DEMO_DIR=${DEMO_DIR:-$(mktemp -d -t lorix-demo.XXXXXX)}
    local program="$DEMO_DIR/program"
    mkdir -p "$program/bin" "$program/share" "$program/etc/Lorix" "$DEMO_DIR/home" "$DEMO_DIR/tmp" \
        "$DEMO_DIR/server/files" "$DEMO_DIR/device/internal" "$DEMO_DIR/device/card"
    ln -sfn "$BUILD_DIR/bin/Lorix" "$program/bin/Lorix"
    ln -sfn "$BUILD_DIR/bin/LorixCLI" "$program/bin/LorixCLI"
    ln -sfn "$BUILD_DIR/bin/LorixPictureDecoder" "$program/bin/LorixPictureDecoder"
    ln -sfn "$BUILD_DIR/share/Lorix" "$program/share/Lorix"
    cp -R "$BUILD_DIR/etc/Lorix/." "$program/etc/Lorix/"
    cp -R "$ROOT/examples/device/internal/." "$DEMO_DIR/device/internal/"
    cp -R "$ROOT/examples/device/card/." "$DEMO_DIR/device/card/"
    # The example machine without its process list: that would count the demo's own Lorix as a second copy.
    sed -e "s#@WORK@/internal#$DEMO_DIR/device/internal#; s#@WORK@/card#$DEMO_DIR/device/card#" \
        -e "s#@WORK@/usertemp#$DEMO_DIR/tmp#" -e '/<process /d' "$ROOT/examples/sim.xml" > "$DEMO_DIR/sim.xml"

    if [ -z "${DEMO_PORT:-}" ]; then
        local scenario=${DEMO_SCENARIO:-$ROOT/examples/demo-scenario.json}
        cp "$scenario" "$DEMO_DIR/server/scenario.json"
        : > "$DEMO_DIR/server/port"
        python3 "$ROOT/tests/fakes/account_server.py" --scenario "$DEMO_DIR/server/scenario.json" \
            --files "$DEMO_DIR/server/files" --log "$DEMO_DIR/server/requests.jsonl" > "$DEMO_DIR/server/port" &
        DEMO_SERVER_PID=$!
        demo_wait_for_port "$DEMO_DIR/server/port" "The stand-in account server" || return 1
        DEMO_PORT=$(head -1 "$DEMO_DIR/server/port")
    fi
    if [ -z "${DEMO_CONTACTS_PORT:-}" ]; then
        # The web account services of the contacts import: the account and contacts of the example scenario.
        cp "$ROOT/examples/demo-contacts.json" "$DEMO_DIR/server/contacts.json"
        : > "$DEMO_DIR/server/contacts-port"
        python3 "$ROOT/tests/fakes/google_services.py" --scenario "$DEMO_DIR/server/contacts.json" \
            --log "$DEMO_DIR/server/contacts-requests.jsonl" > "$DEMO_DIR/server/contacts-port" &
        DEMO_CONTACTS_PID=$!
        demo_wait_for_port "$DEMO_DIR/server/contacts-port" "The stand-in contacts services" || return 1
        DEMO_CONTACTS_PORT=$(head -1 "$DEMO_DIR/server/contacts-port")
    fi
    local contacts="http://127.0.0.1:$DEMO_CONTACTS_PORT"
    cat > "$program/etc/Lorix/app.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<config>
 <serverSettings><URIs>
  <lorixDefault>http://127.0.0.1:$DEMO_PORT/lorix/client</lorixDefault>
  <lorixShop><resolveSite>http://127.0.0.1:$DEMO_PORT/resolveSite</resolveSite></lorixShop>
  <googleLogin>$contacts</googleLogin><googleContacts>$contacts</googleContacts><googleGeocode>$contacts</googleGeocode>
 </URIs></serverSettings>
 <logfile>true</logfile>
 <detailedGUIlogging>true</detailedGUIlogging>
</config>
XML
    # A user who has chosen the language already: the start runs its whole road (update check, site,
    # banner, the device and its registration) and opens on the welcome page.
    local settings="$DEMO_DIR/home/.config/ZORIVAN Lorix"
    local data="$DEMO_DIR/home/.local/share/ZORIVAN Lorix"
    mkdir -p "$settings" "$data/Temp" "$data/Backup"
    cat > "$settings/usersettings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<userSettings><code>0</code><language>1</language><country>GB</country><currency>EUR</currency>
<myZorivan><user/><pw/></myZorivan>
<storageLocation><tmp>$(printf '%s' "$data/Temp" | base64 -w0)</tmp><backup>$(printf '%s' "$data/Backup" | base64 -w0)</backup></storageLocation>
<enableFiletransfer>false</enableFiletransfer><askOnExit>true</askOnExit><style>default</style>
<checkFileHash>always</checkFileHash><proxySettings><host/><port/><user/><password/><systemSettings>false</systemSettings></proxySettings></userSettings>
XML
    export LORIX_PROGRAM_DIR="$program/bin"
    export LORIX_PLATFORM="$DEMO_DIR/sim.xml"
    export LORIX_SECRET_STORE=file
    export HOME="$DEMO_DIR/home"
    export XDG_CONFIG_HOME="$DEMO_DIR/home/.config"
    export XDG_DATA_HOME="$DEMO_DIR/home/.local/share"
    export TMP="$DEMO_DIR/tmp"
    DEMO_LOG_DIR="$XDG_CONFIG_HOME/ZORIVAN Lorix/logs"
}

demo_stop() {
    if [ -n "${DEMO_SERVER_PID:-}" ]; then
        kill "$DEMO_SERVER_PID" 2>/dev/null || true
        # Gone before its folder may be removed: it writes its request log there.
        wait "$DEMO_SERVER_PID" 2>/dev/null || true
    fi
    DEMO_SERVER_PID=
    if [ -n "${DEMO_CONTACTS_PID:-}" ]; then
        kill "$DEMO_CONTACTS_PID" 2>/dev/null || true
        wait "$DEMO_CONTACTS_PID" 2>/dev/null || true
    fi
    DEMO_CONTACTS_PID=
}
