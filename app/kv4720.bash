# bash completion for kv4720: its commands, each command's options, data
# files for FILE, any file for import's texts and tables, ports for --port
# and --check.

_kv4720_ports()
{
    local ports=(COM1 COM2 COM3 COM4)
    local dev
    for dev in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyS*; do
        [[ -e $dev ]] && ports+=("$dev")
    done
    mapfile -t COMPREPLY < <(compgen -W "${ports[*]}" -- "$1")
}

_kv4720()
{
    local cur prev words cword
    _init_completion || return

    local commands="write read verify report ports export import diff"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            write | read | verify | report | ports | export | import | diff)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $prev in
        --port | --check)
            _kv4720_ports "$cur"
            return
            ;;
        --ports-from-glob)
            mapfile -t COMPREPLY < <(compgen -W "'/dev/serial/by-id/*' '/dev/ttyUSB*'" -- "$cur")
            return
            ;;
        --trace | --log | -o | --output)
            _filedir
            return
            ;;
        --csv)
            mapfile -t COMPREPLY < <(compgen -W "systems calls" -- "$cur")
            return
            ;;
    esac

    local options
    case $command in
        "") options="--help --version" ;;
        write) options="--port --ports-from-glob --trace --log --quiet --no-backup --help" ;;
        read) options="--port --ports-from-glob --trace --log --quiet --output --force --help" ;;
        verify) options="--port --ports-from-glob --trace --log --quiet --help" ;;
        report) options="--printer --help" ;;
        ports) options="--check --help" ;;
        export) options="--output --changed --csv --help" ;;
        import) options="--csv --force --help" ;;
        diff) options="--radio --port --trace --quiet --help" ;;
    esac

    if [[ $cur == -* || $command == ports ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    elif [[ $command == import ]]; then
        # A text or a table, and the data file.
        _filedir
    else
        # Data files, whatever the case of their extension.
        _filedir '@(dat|DAT)'
    fi
}
complete -F _kv4720 kv4720
