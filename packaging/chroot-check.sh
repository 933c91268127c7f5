#!/bin/bash
# Installs the package in a fresh Debian (run inside a debootstrap chroot with
# the .deb in /tmp), runs each program from an empty directory, removes it
# and checks that nothing is left.
set -u
snapshot() { find / -xdev \( -path /proc -o -path /tmp -o -path /var/cache/apt -o -path /var/lib/apt/lists -o -path /var/log -o -path /dev \) -prune -o -print | grep -v '^/var/lib/dpkg\|^/var/cache/debconf\|^/var/lib/apt' | sort; }
[ -e /tmp/fresh.txt ] || snapshot > /tmp/fresh.txt
echo '$ apt-get update'; apt-get update -q 2>&1 | tail -1
echo '$ apt-get autoremove -y   (what an earlier run left)'; DEBIAN_FRONTEND=noninteractive apt-get autoremove -y -q 2>&1 | grep -i "^Removing\|upgraded"
snapshot > /tmp/before.txt
echo '$ diff fresh-debootstrap before-install'; diff /tmp/fresh.txt /tmp/before.txt && echo "(no difference)"
echo '$ apt install -y ./dos-utilities_1.0.0_amd64.deb'
cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./dos-utilities_1.0.0_amd64.deb 2>&1 | grep -v '^Get:\|^Selecting\|^(Reading database'
snapshot > /tmp/installed.txt
echo '$ dpkg -s dos-utilities | grep -E "^(Status|Version|Depends)"'; dpkg -s dos-utilities | grep -E '^(Status|Version|Depends)'
rm -rf /tmp/empty /tmp/tables /tmp/run; mkdir -p /tmp/empty && cd /tmp/empty
for p in zor zor-no-printer-check kalmo quilldex lasergraphy; do echo "\$ $p --version"; $p --version; echo "exit $?"; done
echo '$ zor --help'; zor --help; echo "exit $?"
echo '$ lasergraphy --no-such-option'; lasergraphy --no-such-option; echo "exit $?"
echo '$ cd /tmp/empty && printf 1A3CY | zor   (route Abilene, TX to Dayton, OH; the keys run out at its prompt)'
printf '1A3CY' | zor > /tmp/zor.out; echo "exit $?"; grep -v '^ *$' /tmp/zor.out
echo '$ printf 0 | zor-no-printer-check | tail -1'; printf 0 | zor-no-printer-check | grep -v '^ *$' | tail -1; echo "exit ${PIPESTATUS[1]}"
echo '$ printf 7 | kalmo'; printf 7 | kalmo > /tmp/kalmo.out; echo "exit $?"
echo '$ ls /tmp/empty'; ls /tmp/empty
mkdir -p /tmp/tables && cd /tmp/tables && cp /usr/share/dos-utilities/tables/* .
echo '$ cd /tmp/tables && printf "\e\r\r\r\e" | quilldex   (help, both paths blank, first table, end)'
printf '\033\r\r\r\033' | quilldex > /tmp/quilldex.out; echo "exit $?"; grep -m2 "QUILLDEX has finished\|Select" /tmp/quilldex.out; ls /tmp/tables
echo '$ XDG_RUNTIME_DIR=/tmp/run DOS_LPT1=/tmp/printed lasergraphy'
mkdir -m 700 -p /tmp/run; cd /tmp/empty && XDG_RUNTIME_DIR=/tmp/run DOS_LPT1=/tmp/printed lasergraphy; echo "exit $?"; ls /tmp/run/lasergraphy
for process in /proc/[0-9]*; do
  [ "$(readlink $process/exe)" = /usr/bin/lasergraphy ] && echo "\$ kill ${process#/proc/}   (the resident copy)" && kill ${process#/proc/}
done
sleep 1
echo '$ apt-get remove -y dos-utilities'; DEBIAN_FRONTEND=noninteractive apt-get remove -y -q dos-utilities 2>&1 | grep "^Removing\|freed"
echo '$ apt-get autoremove -y   (what the package brought in)'; DEBIAN_FRONTEND=noninteractive apt-get autoremove -y -q 2>&1 | grep "^Removing"
snapshot > /tmp/after.txt
echo '$ diff before-install after-remove (files outside /tmp, /proc, /dev, logs and package caches)'
diff /tmp/before.txt /tmp/after.txt && echo "(no difference)"
echo '$ dpkg -l dos-utilities'; dpkg -l dos-utilities 2>&1 | tail -1
echo "files the package had installed: $(comm -13 /tmp/before.txt /tmp/installed.txt | wc -l)"
