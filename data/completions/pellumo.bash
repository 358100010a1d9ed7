# bash completion for pellumo
_pellumo()
{
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    case $previous in
    --start)
        # The buttons' names as the list files have them, and their numbers; compgen expands
        # the words, which takes off the backslash that --list writes before a backslash.
        local IFS=$'\n' names
        names=$(pellumo --list 2>/dev/null | cut -f2 | grep -v '^$')
        COMPREPLY=($(compgen -W "$names"$'\n'"$(pellumo --list 2>/dev/null | cut -f1)" -- "$current"))
        local i
        for i in "${!COMPREPLY[@]}"; do
            COMPREPLY[i]=$(printf '%q' "${COMPREPLY[i]}")
        done
        return
        ;;
    --page)
        # As many pages as the listed buttons fill, and the empty one after them.
        local buttons
        buttons=$(pellumo --list 2>/dev/null | wc -l)
        COMPREPLY=($(compgen -W "$(seq 1 $(((buttons + 87) / 88 + 1)))" -- "$current"))
        return
        ;;
    --shortcut)
        COMPREPLY=($(compgen -W "none Ctrl+Alt+Space Ctrl+Alt+P Meta+Space" -- "$current"))
        return
        ;;
    -platform | -style | -session | -stylesheet | -display)
        return
        ;;
    esac
    COMPREPLY=($(compgen -W "--toggle --start --page --background --settings --list --shortcut --help --version" -- "$current"))
}
complete -F _pellumo pellumo
