# bash completion for kvw7310-cli: commands, options, the catalogue's chips and the serial ports.

_kvw7310_cli_commands="catalog info convert hex2bin isp ports report store job create check run keygen sign help connect erase blank program verify security transfer read compare auto new save"
_kvw7310_cli_options="--folder --port --chip --open --at --base --fill --config --auto-set --repeat --until-fail --store --serial
  --quiet --verbose --trace --dry-run --no-record --json --since --csv --limit --name --trust --key --job --version --help -p -c -q -v -vv -h -V"

# The program answers with the chips and ports of the folder the command line names, if any.
_kvw7310_cli_folder() {
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --folder) printf -- '--folder\n%s\n' "${COMP_WORDS[i + 1]}" ;;
        --folder=*) printf -- '%s\n' "${COMP_WORDS[i]}" ;;
        esac
    done
}

_kvw7310_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local -a folder
    mapfile -t folder < <(_kvw7310_cli_folder)
    case $prev in
    --chip | -c)
        mapfile -t COMPREPLY < <(compgen -W "$("${COMP_WORDS[0]}" catalog "${folder[@]}" 2> /dev/null)" -- "$cur")
        return ;;
    --port | -p)
        local ports
        ports=$("${COMP_WORDS[0]}" ports "${folder[@]}" 2> /dev/null | awk -F '\t' 'NR > 1 { print $1; print $2 }')
        mapfile -t COMPREPLY < <(compgen -W "$ports all" -- "$cur")
        return ;;
    --fill) mapfile -t COMPREPLY < <(compgen -W "zero full keep" -- "$cur"); return ;;
    --auto-set) mapfile -t COMPREPLY < <(compgen -W "erase,blank,program,verify erase,blank,program,verify,compare security" -- "$cur"); return ;;
    --folder) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
    --open | --trace | --trust | --key | save | isp | convert | hex2bin | check | run | keygen | sign) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --at | --base | --config | --repeat | --store | --serial | --since | --limit | --name | --job) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$_kvw7310_cli_options" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -W "$_kvw7310_cli_commands" -- "$cur")
    fi
}
complete -F _kvw7310_cli kvw7310-cli
