#!/usr/bin/env bash
# The file systems of USB sticks, for the tests that save journals, fiscal
# memory and the log onto them: small exFAT, FAT and NTFS images mounted
# through FUSE (exfat-fuse, fusefat, ntfs-3g).
#
#   usb_sticks.sh mount DIR     # DIR/exfat, DIR/fat, DIR/ntfs
#   usb_sticks.sh unmount DIR
#
# A file system that cannot be mounted here gets DIR/NAME.why instead, with
# the reason, and its tests are skipped with that reason. Mounting never
# fails the run: a machine without FUSE simply has no sticks.
set -u

action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 mount|unmount DIR" >&2
  exit 2
fi
systems=(exfat fat ntfs)

unmount_one() {
  local fs=$1
  if mountpoint -q "$dir/$fs" 2>/dev/null; then
    fusermount -u "$dir/$fs" 2>/dev/null || umount "$dir/$fs" 2>/dev/null || umount -l "$dir/$fs"
  fi
  if [ -f "$dir/$fs.loop" ]; then
    losetup -d "$(cat "$dir/$fs.loop")" 2>/dev/null
    rm -f "$dir/$fs.loop"
  fi
  if ! mountpoint -q "$dir/$fs" 2>/dev/null; then
    rm -rf "$dir/$fs" "$dir/$fs.img" "$dir/$fs.why"
  fi
}

why() {
  echo "$2" >"$dir/$1.why"
  rmdir "$dir/$1" 2>/dev/null
  echo "$1: $2"
}

need() {
  local fs=$1; shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ] && [ ! -x "/sbin/$tool" ]; then
      why "$fs" "$tool is missing (scripts/deps.sh installs it)"
      return 1
    fi
  done
}

mount_one() {
  local fs=$1 img="$dir/$1.img" mnt="$dir/$1"
  export PATH="$PATH:/usr/sbin:/sbin"
  mkdir -p "$mnt"
  if [ ! -c /dev/fuse ]; then
    why "$fs" "/dev/fuse is missing: no FUSE on this machine"
    return
  fi
  if [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ]; then
    why "$fs" "/dev/fuse is not open to $(id -un)"
    return
  fi
  truncate -s 64M "$img" || { why "$fs" "no room for a 64 MB image in $dir"; return; }
  case $fs in
  exfat)
    need "$fs" mkfs.exfat mount.exfat-fuse losetup || return
    mkfs.exfat "$img" >/dev/null 2>&1 || { why "$fs" "mkfs.exfat failed"; return; }
    # exfat-fuse run by root mounts only a block device: the image goes
    # through a loop device.
    if [ "$(id -u)" -ne 0 ]; then
      why "$fs" "exfat-fuse needs a loop device, and only root may set one up"
      return
    fi
    local loop
    loop=$(losetup -f --show "$img" 2>&1) || { why "$fs" "no loop device: $loop"; return; }
    echo "$loop" >"$dir/$fs.loop"
    mount.exfat-fuse "$loop" "$mnt" >/dev/null 2>&1
    ;;
  fat)
    need "$fs" mkfs.vfat fusefat || return
    mkfs.vfat "$img" >/dev/null 2>&1 || { why "$fs" "mkfs.vfat failed"; return; }
    fusefat -o rw+ "$img" "$mnt" >/dev/null 2>&1
    ;;
  ntfs)
    need "$fs" mkntfs ntfs-3g || return
    mkntfs -F -Q "$img" >/dev/null 2>&1 || { why "$fs" "mkntfs failed"; return; }
    ntfs-3g "$img" "$mnt" >/dev/null 2>&1
    ;;
  esac
  if mountpoint -q "$mnt"; then
    echo "$fs: mounted on $mnt"
  else
    [ -f "$dir/$fs.loop" ] && losetup -d "$(cat "$dir/$fs.loop")" 2>/dev/null && rm -f "$dir/$fs.loop"
    why "$fs" "the FUSE mount failed"
  fi
}

case $action in
mount)
  mkdir -p "$dir"
  for fs in "${systems[@]}"; do
    unmount_one "$fs"
    mount_one "$fs"
  done
  ;;
unmount)
  for fs in "${systems[@]}"; do
    unmount_one "$fs"
  done
  rmdir "$dir" 2>/dev/null
  ;;
*)
  echo "usage: $0 mount|unmount DIR" >&2
  exit 2
  ;;
esac
exit 0
