# What every Wine process of a Wine machine in FOLDER needs, one NAME=VALUE
# a line, values as they are, for the scripts that source this file. The
# prefix is quiet, 32-bit, asks for no Mono or Gecko and writes no menu
# entries. Wine's home is a folder beside it: Wine links the user's Desktop
# and Documents to the home folder and writes its menus and caches there,
# and a test writes nothing into the user's.
wine_environment() {
    cat <<VARIABLES
WINEPREFIX=$1/prefix
HOME=$1/home
WINEARCH=win32
WINEDEBUG=-all
WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d
VARIABLES
}

# Exports the variables of an environment file.
export_environment() {
    local name value
    while IFS='=' read -r name value; do
        export "$name=$value"
    done <"$1"
}
