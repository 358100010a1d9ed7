# Sourced by the test scripts. need PROGRAM...: ends the script at once when one of the programs
# is missing, naming the Debian packages that bring it (tests/programs.txt), which scripts/test
# installs. A program that the table does not name fails as well, so that the table stays whole.
need() {
    local table program packages
    table=$(dirname "${BASH_SOURCE[0]}")/programs.txt
    for program in "$@"; do
        packages=$(awk -v program="$program" '$1 == program { $1 = ""; print substr($0, 2) }' "$table")
        if [ -z "$packages" ]; then
            echo "FAIL: $table names no package for $program" >&2
            exit 1
        fi
        command -v "$program" >/dev/null && continue
        [[ $packages == *" "* ]] && packages="packages ${packages// / and }" || packages="package $packages"
        echo "FAIL: $program is missing: install Debian's $packages (scripts/test installs what the tests need)" >&2
        exit 1
    done
}
