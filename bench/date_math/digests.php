<?php
// MD5 and SHA-1 of 100 MiB of text.
$text = str_repeat('0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz.,', 1 << 20);
echo md5($text), "\n", sha1($text), "\n";
