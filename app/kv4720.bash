# bash completion for kv4720: its commands, each command's options, data
# files for FILE, any file for import's texts and tables, ports for --port.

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
        --port)
            _kv4720_ports "$cur"
            return
            ;;
        --trace | -o | --output)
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
        write) options="--port --trace --quiet --no-backup --help" ;;
        read) options="--port --trace --quiet --force --help" ;;
        verify) options="--port --trace --quiet --help" ;;
        report) options="--printer --help" ;;
        ports) options="--help" ;;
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
