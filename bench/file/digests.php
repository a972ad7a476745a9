<?php
// MD5 and CRC-32 of the file big.bin that the run script made (100 MiB).
echo md5_file('big.bin'), "\n";
$crc = hexdec(hash_file('crc32b', 'big.bin'));
if ($crc >= 0x80000000) $crc -= 0x100000000;
echo $crc, "\n";
