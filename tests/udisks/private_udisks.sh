# udisks2 on a private system bus, for tests run as root: a bus of our own,
# python3-dbusmock's polkitd in place of polkit (grant_open chooses what it
# grants), systemd-udevd so that udisks sees loop devices, and udisksd.
# Source it, call start_private_udisks DIR, and stop_private_udisks at the
# end (it stops by pid every process it started, and nothing else).
#   start_private_udisks DIR     exports DBUS_SYSTEM_BUS_ADDRESS
#   grant_open yes|no            polkit grants opening block devices or not
#   stop_udisksd                 udisksd alone goes (the bus stays)
#   stop_private_udisks

private_udisks_pids=

private_udisks_started() {
    private_udisks_pids="$private_udisks_pids $1"
}

start_private_udisks() {
    dir=$1
    cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
    chmod 755 "$dir"
    private_udisks_started "$(dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid)"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system_bus_socket"
    # Debian's python, which has dbusmock, whatever python3 comes first in PATH.
    /usr/bin/python3 -m dbusmock --template polkitd --system > "$dir/polkitd.log" 2>&1 &
    private_udisks_started $!
    wait_for_bus_name org.freedesktop.PolicyKit1 || return 1
    /lib/systemd/systemd-udevd > "$dir/udevd.log" 2>&1 &
    private_udisks_started $!
    udevadm trigger --subsystem-match=block
    udevadm settle -t 30
    /usr/libexec/udisks2/udisksd --no-sigint > "$dir/udisksd.log" 2>&1 &
    udisksd_pid=$!
    private_udisks_started $udisksd_pid
    wait_for_bus_name org.freedesktop.UDisks2
}

wait_for_bus_name() {
    tries=0
    until busctl --address="$DBUS_SYSTEM_BUS_ADDRESS" status "$1" > /dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "$1 did not come on the private bus" >&2; return 1; }
        sleep 0.1
    done
}

grant_open() {
    if [ "$1" = yes ]; then
        busctl --address="$DBUS_SYSTEM_BUS_ADDRESS" call org.freedesktop.PolicyKit1 \
            /org/freedesktop/PolicyKit1/Authority org.freedesktop.DBus.Mock SetAllowed as 2 \
            org.freedesktop.udisks2.open-device org.freedesktop.udisks2.open-device-system
    else
        busctl --address="$DBUS_SYSTEM_BUS_ADDRESS" call org.freedesktop.PolicyKit1 \
            /org/freedesktop/PolicyKit1/Authority org.freedesktop.DBus.Mock SetAllowed as 0
    fi
}

stop_udisksd() {
    kill "$udisksd_pid" 2> /dev/null
    wait "$udisksd_pid" 2> /dev/null
}

stop_private_udisks() {
    for pid in $private_udisks_pids; do
        kill "$pid" 2> /dev/null
    done
    for pid in $private_udisks_pids; do
        while kill -0 "$pid" 2> /dev/null; do sleep 0.1; done
    done
    private_udisks_pids=
}
