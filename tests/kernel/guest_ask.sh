#!/bin/sh
# ask ACTION [ARGUMENT...]: asks the test driver on the host to act on the
# virtual machine (change or eject the disk) and waits until it has.  The
# control line to the host is descriptor 3, opened by /init.
printf 'ask %s\n' "$*" >&3
read -r reply <&3
[ "$reply" = "done" ]
