# Sourced by the set-up scripts; uses $SUDO ("" or "sudo") as they set it.

# apt-get that waits for the package manager's locks when another install
# (unattended upgrades, a second set-up) holds them, instead of failing at
# once: the dpkg lock through apt's own option, the lock of the package
# lists, which "update" does not wait for, by trying again; ten minutes
# each at most.
apt_bekleyerek() {
  local kayit deneme rc
  kayit=$(mktemp)
  for deneme in $(seq 1 60); do
    if $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1 | tee "$kayit"; then rc=0; else rc=$?; fi
    if [ "$rc" -eq 0 ] || ! grep -q -e "Could not get lock" -e "Unable to lock" -e "Unable to acquire" "$kayit"; then
      rm -f "$kayit"
      return "$rc"
    fi
    echo "Paket yöneticisinin kilidi başka bir kurulumda; 10 saniye sonra yeniden ($deneme/60)." >&2
    sleep 10
  done
  rm -f "$kayit"
  return 1
}
