<table>
<?php for ($i = 1; $i <= 1000; $i++) { echo "<tr><td>$i</td><td>row $i</td></tr>\n"; } ?>
</table>
