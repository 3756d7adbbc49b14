# The images of Birds & Berries, one record each.
$dir = ".";

$key = q/robin/;
$cached_env_img{$key} = q|<IMG
 SRC="|."$dir".q|img1.gif"
 ALT="A robin on the fence">|;

$key = q/blackbird/;
$cached_env_img{$key} = q|<IMG
 SRC="|."$dir".q|img2.gif"
 ALT="A blackbird in the holly">|;

$key = q/feeder/;
$cached_env_img{$key} = q|<IMG
 SRC="|."$dir".q|img3.gif"
 ALT="A feeder by the window">|;

$key = q/wren/;
$cached_env_img{$key} = q|<IMG
 SRC="|."$dir".q|img4.gif"
 ALT="A wren under the hedge">|;

$key = q/nest/;
$cached_env_img{$key} = q|<A NAME="figure5"><IMG
 SRC="|."$dir".q|Timg5.gif"
 ALT="A nest in the hedge">|;

1;
