# fish completion for kvw7310-cli: commands, options, the catalogue's chips and the serial ports.
set -l commands catalog info convert hex2bin isp ports report store job create check run keygen sign help connect erase blank program verify security transfer read compare auto new save

complete -c kvw7310-cli -f -a "$commands"
complete -c kvw7310-cli -l folder -r -F -d 'keep every file of the program in DIR'
complete -c kvw7310-cli -s p -l port -x -a '(kvw7310-cli ports 2>/dev/null | awk -F "\t" "NR > 1 { print \$1; print \$2 }"; echo all)' -d 'COM number, device path, list, range or all'
complete -c kvw7310-cli -s c -l chip -x -a '(kvw7310-cli catalog 2>/dev/null)' -d 'the target chip'
complete -c kvw7310-cli -l open -r -F -d 'load a HEX or binary file into the buffer'
complete -c kvw7310-cli -l at -x -d 'start address of the file (hexadecimal)'
complete -c kvw7310-cli -l base -x -d 'the file address that is chip address 0'
complete -c kvw7310-cli -l fill -x -a 'zero full keep' -d 'the rest of the buffer'
complete -c kvw7310-cli -l config -x -d 'number of 512-byte boot sectors'
complete -c kvw7310-cli -l auto-set -x -a 'erase,blank,program,verify erase,blank,program,verify,compare security' -d 'operations of the auto run'
complete -c kvw7310-cli -l repeat -x -d 'rounds of the run'
complete -c kvw7310-cli -l until-fail -d 'rounds until a Writer fails'
complete -c kvw7310-cli -l store -x -d "the line's PostgreSQL server"
complete -c kvw7310-cli -l serial -x -d 'ADDRESS:WIDTH:FORMAT:START[:STEP]'
complete -c kvw7310-cli -s q -l quiet -d 'the log lines only'
complete -c kvw7310-cli -s v -l verbose -d 'each burst on the line on stderr; twice: every byte'
complete -c kvw7310-cli -l trace -r -F -d 'every byte on the line, timestamped'
complete -c kvw7310-cli -l dry-run -d 'check every input, send nothing'
complete -c kvw7310-cli -l json -d 'JSON Lines on stdout in place of the log; report: every row'
complete -c kvw7310-cli -l no-record -d 'leave no production record'
complete -c kvw7310-cli -l since -x -d 'report from DATE on'
complete -c kvw7310-cli -l csv -d 'report every row as CSV'
complete -c kvw7310-cli -l limit -x -d 'hex2bin: largest image'
complete -c kvw7310-cli -l name -x -d "job create: the job's name"
complete -c kvw7310-cli -l trust -r -F -d 'job check, job run: the public key of the jobs this station runs'
complete -c kvw7310-cli -l key -r -F -d 'job sign: the secret key'
complete -c kvw7310-cli -l job -x -d 'report the rows of a production job'
complete -c kvw7310-cli -s V -l version -d 'print the version and the folders'
complete -c kvw7310-cli -s h -l help -d 'print the usage'
