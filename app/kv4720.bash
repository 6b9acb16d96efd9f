# bash completion for kv4720: its commands, each command's options, data
# files for FILE, ports for --port.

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

    local commands="write read verify report ports"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            write | read | verify | report | ports)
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
        --trace)
            _filedir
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
    esac

    if [[ $cur == -* || $command == ports ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    else
        # Data files, whatever the case of their extension.
        _filedir '@(dat|DAT)'
    fi
}
complete -F _kv4720 kv4720
